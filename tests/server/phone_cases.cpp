/*
 * Turns the JSON table at TOVRA_PHONE_CASES into the cases the phone tests loop over. An entry
 * names its expected refusal by a short key, which is looked up among the server's own messages,
 * so the tests compare with the very text it answers. An unreadable file, a missing key or an
 * unknown name throws, so a broken table fails the test instead of quietly checking fewer cases.
 */
#include "phone_cases.hpp"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "messages.hpp"

namespace tovra::testing {
namespace {

std::string from_hex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw std::runtime_error("odd number of hex digits: " + hex);
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    // Two digits make one byte: "ff" is read as 255 and stored as the byte 0xff.
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

const char* problem_message(const std::string& name) {
  namespace messages = tovra::server::messages;
  static const std::map<std::string, const char*> by_name = {
      {"letters", messages::phone_letters}, {"length", messages::phone_length}, {"prefix", messages::phone_prefix}};
  auto found = by_name.find(name);
  if (found == by_name.end()) throw std::runtime_error("unknown phone problem: " + name);
  return found->second;
}

}  // namespace

std::vector<PhoneCase> phone_cases() {
  std::ifstream file(TOVRA_PHONE_CASES);
  if (!file) throw std::runtime_error(std::string("cannot read ") + TOVRA_PHONE_CASES);
  const auto table = nlohmann::json::parse(file);
  std::vector<PhoneCase> cases;
  for (const auto& entry : table.at("cases")) {
    PhoneCase c;
    c.raw_bytes = entry.contains("bytes");
    c.typed = c.raw_bytes ? from_hex(entry.at("bytes").get<std::string>()) : entry.at("input").get<std::string>();
    // The member not set here stays empty, which the test takes as "no number" or "no problem".
    if (entry.contains("phone")) c.phone = entry.at("phone").get<std::string>();
    else c.problem = problem_message(entry.at("problem").get<std::string>());
    c.label = entry.dump();
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace tovra::testing
