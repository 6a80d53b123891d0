# Two entry points for a fresh Debian machine: `make run` and `make test`.
# Each installs what is missing, builds everything, then runs the product or every test.

NATIVE_BUILD  := build/native
WINDOWS_BUILD := build/windows
# Optimised, without sanitizers: what `make run` serves and what `make bench` measures.
RELEASE_BUILD := build/release
FUZZ_BUILD    := build/fuzz
FUZZ_SECONDS  ?= 300
SETUP_EXE     := dist/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe
SERVER_EXE    := $(RELEASE_BUILD)/server/tovra-account-server
SERVER_PORT   ?= 8080
# Reach the recipes as environment variables, so the shell quotes them like any other value.
export PUBLIC_URL SERVER_PORT

.PHONY: run test bench fuzz build deps webapp native windows release fuzzers test-logic test-native test-web test-windows test-server test-fuzz test-bench clean

# The account server in the foreground on loopback, with the web application and the installer;
# PUBLIC_URL=https://... sets the address written into the page's configuration.
run: build release
	@mkdir -p var
	@echo "Installer: $(abspath $(SETUP_EXE)) ($$(stat -c %s $(SETUP_EXE)) bytes)"
	@echo "Stop the server with Ctrl+C."
	@exec $(SERVER_EXE) --listen 127.0.0.1 --port "$$SERVER_PORT" --database var/accounts.sqlite3 \
	  --webapp webapp --installer $(SETUP_EXE) $${PUBLIC_URL:+--public-url "$$PUBLIC_URL"}

test: build
	$(MAKE) --no-print-directory test-native test-logic test-web test-windows test-server test-fuzz test-bench

bench: build release
	@bash scripts/install-deps.sh --bench
	@cmake --build $(RELEASE_BUILD) --target bench_tools
	BENCH_BUILD=$(RELEASE_BUILD) bash bench/run.sh

# The ZIP reader and extraction under libFuzzer, FUZZ_SECONDS each (make test runs them for seconds).
fuzz: deps fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_BUILD)

build: deps webapp native windows
	@mkdir -p dist
	@cp $(WINDOWS_BUILD)/installer/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe $(SETUP_EXE)

deps:
	@bash scripts/install-deps.sh

# app.js and sw.js are built from webapp/src, never edited by hand; then the .gz and .br copies the server sends.
webapp:
	@node packaging/bundle-webapp.mjs

native: webapp
	@cmake -S . -B $(NATIVE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_SANITIZE=ON
	@cmake --build $(NATIVE_BUILD)

release: webapp
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRA_SANITIZE=OFF
	@cmake --build $(RELEASE_BUILD) --target tovra-account-server

windows: native
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
	  -DTOVRA_NATIVE_BUILD=$(abspath $(NATIVE_BUILD))
	@cmake --build $(WINDOWS_BUILD)

fuzzers:
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOVRA_FUZZ=ON
	@cmake --build $(FUZZ_BUILD)

# Every benchmark once in its short mode (a second or so per measurement): one that hangs or breaks
# fails the run, its figures are not judged.
test-bench: release
	@bash scripts/install-deps.sh --bench
	@cmake --build $(RELEASE_BUILD) --target bench_tools
	BENCH_QUICK=1 BENCH_BUILD=$(RELEASE_BUILD) timeout 1200 bash bench/run.sh

test-fuzz: fuzzers
	FUZZ_SECONDS=10 bash fuzz/run.sh $(FUZZ_BUILD)

test-native:
	cd $(NATIVE_BUILD) && ctest --output-on-failure -LE server

# The web application's logic without a browser.
test-logic:
	node --test tests/logic/

test-web:
	node --test --test-concurrency=1 tests/web/

test-windows:
	node --test --test-concurrency=1 tests/windows/

test-server:
	cd $(NATIVE_BUILD) && ctest --output-on-failure -L server
	node --test --test-concurrency=1 tests/server/

clean:
	rm -rf build dist
