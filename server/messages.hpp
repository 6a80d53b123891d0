#pragma once
// What a refused account request tells the user. The page shows the text as it comes, whatever
// language it is in, so each carries Bengali and English together.
namespace tovra::server::messages {

inline constexpr const char* phone_taken =
    "এই মোবাইল নম্বর দিয়ে আগেই রেজিস্টার করা হয়েছে। / This mobile number is already registered.";
inline constexpr const char* wrong_credentials =
    "মোবাইল নম্বর বা পাসওয়ার্ড সঠিক নয়। / Wrong mobile number or password.";
inline constexpr const char* missing_member =
    "সব তথ্য পূরণ করুন। / Please fill in every field.";
inline constexpr const char* too_many_attempts =
    "অনেকবার ভুল চেষ্টা হয়েছে। কিছুক্ষণ পরে আবার চেষ্টা করুন। / Too many attempts. Please try again later.";
inline constexpr const char* bad_request =
    "অনুরোধটি সঠিক নয়। / The request is not valid.";
inline constexpr const char* server_fault =
    "সার্ভারে সমস্যা হয়েছে। পরে আবার চেষ্টা করুন। / The server could not complete the request. Please try again later.";

}  // namespace tovra::server::messages
