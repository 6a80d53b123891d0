# The Windows build embeds what the native build makes: payload.zip, the test archives and the
# store_entry packer. The native build exports them as targets (tovra_native::...) whose
# properties name the files they make.
set(TOVRA_NATIVE_BUILD "" CACHE PATH "the native build folder, which makes payload.zip and the packing tools")
set(native_tools "${TOVRA_NATIVE_BUILD}/tovra-native-tools.cmake")
if(NOT IS_ABSOLUTE "${TOVRA_NATIVE_BUILD}" OR NOT EXISTS "${native_tools}")
  message(FATAL_ERROR
    "The Windows build needs a native build of this project (payload.zip and the packing tools), "
    "and TOVRA_NATIVE_BUILD='${TOVRA_NATIVE_BUILD}' holds none.\n"
    "Build it first (make native), then configure with -DTOVRA_NATIVE_BUILD=<its absolute path>.")
endif()
include("${native_tools}")
