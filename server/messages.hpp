/*
 * Gives each refusal text as an inline constexpr pointer to a string literal, so the source files
 * that include this header share one definition. The texts last for the whole run, and a pointer
 * to one can be handed on without copying or freeing. normalise_phone does this: it returns
 * phone_letters, phone_length or phone_prefix as the problem of a PhoneReading, and null when the
 * number is accepted.
 */
#pragma once
// What a refused account request tells the user. The page shows the text as it comes, whatever
// language it is in, so each carries Bengali and English together.
namespace tovra::server::messages {

inline constexpr const char* phone_taken =
    "এই মোবাইল নম্বর দিয়ে আগেই রেজিস্টার করা হয়েছে। / This mobile number is already registered.";
// One text covers both causes, so it does not say whether the number or the password was wrong.
inline constexpr const char* wrong_credentials =
    "মোবাইল নম্বর বা পাসওয়ার্ড সঠিক নয়। / Wrong mobile number or password.";
inline constexpr const char* missing_member =
    "সব তথ্য পূরণ করুন। / Please fill in every field.";
// Unlike too_many_registrations, this names no place, so it stays true whether the attempts came
// from one address or several.
inline constexpr const char* too_many_attempts =
    "অনেকবার ভুল চেষ্টা হয়েছে। কিছুক্ষণ পরে আবার চেষ্টা করুন। / Too many attempts. Please try again later.";
inline constexpr const char* too_many_registrations =
    "এখান থেকে অনেকবার রেজিস্টারের চেষ্টা হয়েছে। কিছুক্ষণ পরে আবার চেষ্টা করুন। / "
    "Too many registrations from here. Please try again later.";
// The total of everyone's registrations, which an operator may cap: it says nothing about "here".
inline constexpr const char* registrations_paused =
    "এখন নতুন রেজিস্টার সাময়িকভাবে বন্ধ আছে। কিছুক্ষণ পরে আবার চেষ্টা করুন। / "
    "Registration is paused for a while. Please try again later.";
inline constexpr const char* unusable_character =
    "একটি ঘরে এমন চিহ্ন আছে যা রাখা যায় না। / One of the entries holds a character that cannot be stored.";
inline constexpr const char* busy =
    "সার্ভার এখন ব্যস্ত। একটু পরে আবার চেষ্টা করুন। / The server is busy. Please try again in a moment.";
inline constexpr const char* not_stored =
    "এখন নতুন অ্যাকাউন্ট রাখা যাচ্ছে না। পরে আবার চেষ্টা করুন। / New accounts cannot be stored right now. Please try again later.";
inline constexpr const char* too_long =
    "একটি ঘরের লেখা অনেক লম্বা। / One of the entries is too long.";
// The minimum of 8 is written out in both languages, so a change of the limit has to change both.
inline constexpr const char* short_password =
    "পাসওয়ার্ড কমপক্ষে ৮ অক্ষরের হবে। / The password needs at least 8 characters.";
// The web application's own reasons for refusing a mobile number, in the same words.
inline constexpr const char* phone_letters =
    "মোবাইল নম্বরে শুধু সংখ্যা থাকবে / A mobile number has digits only";
// Chosen once the country code has been turned back into the leading 0: 8801XXXXXXXXX has 13
// digits as typed but 11 when counted, so it does not get this text.
inline constexpr const char* phone_length =
    "মোবাইল নম্বর ১১ সংখ্যার হবে (০১XXXXXXXXX) / A mobile number has 11 digits (01XXXXXXXXX)";
// Chosen after the length check, so a third digit is sure to exist. One below 3 is refused: 012
// gets this text and 013 passes, while 019 needs no upper test because no digit is larger than 9.
inline constexpr const char* phone_prefix =
    "মোবাইল নম্বর ০১৩ থেকে ০১৯ দিয়ে শুরু হবে / A mobile number starts with 013 to 019";
inline constexpr const char* bad_request =
    "অনুরোধটি সঠিক নয়। / The request is not valid.";
inline constexpr const char* server_fault =
    "সার্ভারে সমস্যা হয়েছে। পরে আবার চেষ্টা করুন। / The server could not complete the request. Please try again later.";


// Sync's refusals, one per code the page receives.
inline constexpr const char* sync_session = "আবার লগইন করুন। / Please log in again.";
inline constexpr const char* sync_removed =
    "এই ডিভাইসটি সিঙ্ক থেকে সরিয়ে দেওয়া হয়েছে। / This device was removed from sync.";
inline constexpr const char* sync_not_enabled =
    "এই অ্যাকাউন্টে সিঙ্ক চালু নেই। / Sync is not turned on for this account.";
inline constexpr const char* sync_enabled =
    "এই অ্যাকাউন্টে সিঙ্ক আগেই চালু আছে। / Sync is already on for this account.";
inline constexpr const char* sync_not_enrolled =
    "এই ডিভাইসটি এখনো সিঙ্কে যুক্ত হয়নি। / This device has not joined sync yet.";
inline constexpr const char* sync_quota =
    "অ্যাকাউন্টের জায়গা ভরে গেছে। / The account's storage space is full.";
inline constexpr const char* sync_too_large =
    "পাঠানো তথ্য অনেক বড়। / What was sent is too large.";
inline constexpr const char* sync_gap =
    "কিছু পরিবর্তন বাদ পড়েছে; সেগুলো আবার পাঠাতে হবে। / Some changes are missing; they need to be sent again.";
inline constexpr const char* sync_seq_taken =
    "এই নম্বরে অন্য তথ্য আগেই রাখা আছে। / Other data is already stored under this number.";
inline constexpr const char* sync_reset =
    "সার্ভারের তথ্য আগের একটি কপিতে ফিরে গেছে; আবার মেলাতে হবে। / "
    "The server's data went back to an earlier copy; it needs to be matched again.";
inline constexpr const char* sync_too_many_join_offers =
    "অনেকগুলো যুক্ত করার আমন্ত্রণ খোলা আছে। কিছুক্ষণ পরে আবার চেষ্টা করুন। / "
    "Too many device invitations are open. Please try again later.";
// Missing and expired share one text, so a user cannot tell from it which of the two happened.
inline constexpr const char* sync_not_found =
    "খুঁজে পাওয়া যায়নি, বা মেয়াদ শেষ হয়ে গেছে। / Not found, or it has expired.";

}  // namespace tovra::server::messages
