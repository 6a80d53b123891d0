/*
 * Turns command-line words into an Options value through one table. Each row of specs() holds an
 * option's placeholder, its help text and a function that checks the value and writes it into its
 * field. parse_options looks rows up by name and usage prints the same table, so an option added
 * there is both accepted and documented. The result is either complete settings or a message to
 * print, with failed telling an error from a request for help.
 */
#include "options.hpp"

#include "client_address.hpp"

#include <sodium.h>

#include <charconv>
#include <functional>
#include <map>
#include <sstream>

namespace tovra::server {
namespace {

// Accepts the text only when the whole of it is one number from min to max, both included.
// from_chars skips no blanks and takes no plus sign, so " 80", "+80" and "80x" are refused, as are
// an empty text and a number too big for the type. out changes only on success.
template <typename Number>
bool parse_number(const std::string& text, Number min, Number max, Number& out) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  out = value;
  return true;
}

// One row of the table. apply returns false for an unusable value but may have written the field
// by then, so the Options must be dropped after a false.
struct OptionSpec {
  const char* value_name;
  const char* help;
  std::function<bool(Options&, const std::string&)> apply;
};

// Captures the member pointer and the limits by value, as the returned function outlives this
// call. Number is deduced from the field and both limits, which must agree: int literals suit the
// int fields, while the wider fields name their type.
template <typename Number>
std::function<bool(Options&, const std::string&)> number_into(Number Options::*field, Number min, Number max) {
  return [=](Options& o, const std::string& v) { return parse_number(v, min, max, o.*field); };
}

std::function<bool(Options&, const std::string&)> text_into(std::string Options::*field) {
  return [=](Options& o, const std::string& v) {
    o.*field = v;
    return !v.empty();
  };
}

// Built on the first call and kept for the rest of the run. Being a std::map, it gives usage() the
// options sorted by name.
const std::map<std::string, OptionSpec>& specs() {
  static const std::map<std::string, OptionSpec> table = {
      {"--listen", {"ADDRESS", "address to listen on (default 127.0.0.1)", text_into(&Options::listen_address)}},
      {"--port", {"N", "port to listen on, 0 for any free one (default 8080)", number_into(&Options::port, 0, 65535)}},
      {"--database", {"FILE|URL", "SQLite file of the accounts (default var/accounts.sqlite3), or a "
                                  "postgresql://user@host/database address that several servers share",
                       text_into(&Options::database)}},
      {"--public-url", {"URL", "the site's public address, scheme and host only (default: the address listened on)",
                        text_into(&Options::public_url)}},
      {"--webapp", {"DIR", "folder of the web application, read once at start (default webapp)", text_into(&Options::webapp_dir)}},
      {"--installer", {"FILE", "the Windows installer to offer for download "
                               "(default dist/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe)",
                       text_into(&Options::installer)}},
      {"--tls-cert", {"FILE", "PEM certificate chain; with --tls-key serves HTTPS", text_into(&Options::tls_cert)}},
      {"--tls-key", {"FILE", "PEM private key", text_into(&Options::tls_key)}},
      {"--argon2-ops", {"N", "Argon2id passes for new password hashes (default: libsodium's interactive cost, 2)",
                        number_into<unsigned long long>(&Options::argon2_ops, crypto_pwhash_OPSLIMIT_MIN, 64)}},
      {"--argon2-mem-kib", {"N", "Argon2id memory in KiB for new password hashes (default: the interactive cost, 65536)",
                            number_into<std::size_t>(&Options::argon2_mem_kib, crypto_pwhash_MEMLIMIT_MIN / 1024,
                                                     4 * 1024 * 1024)}},
      {"--failures-per-phone-everywhere",
       {"N", "failed logins of one phone from all addresses together within the window before its further "
             "attempts are spaced out, except from a device that logged in to it before (default 20)",
        number_into(&Options::failures_per_phone_everywhere, 1, 1000000)}},
      {"--failures-per-phone", {"N", "failed logins allowed per phone from one address within the window (default 10)",
                                number_into(&Options::failures_per_phone, 1, 1000000)}},
      {"--failures-per-address", {"N", "failed logins allowed per client address (IPv6: per /64) within the window (default 30)",
                                  number_into(&Options::failures_per_address, 1, 1000000)}},
      {"--failure-window-seconds", {"N", "length of the failed-login window (default 900)",
                                    number_into(&Options::failure_window_seconds, 1, 7 * 24 * 3600)}},
      {"--registrations-per-address", {"N", "registrations allowed per client address (IPv6: per /64) within an hour (default 10)",
                                       number_into(&Options::registrations_per_address, 1, 1000000)}},
      {"--registrations-total", {"N", "registrations allowed from everyone together within an hour, 0 for no "
                                      "total (default 0: anyone could use up a total and shut everyone out)",
                                 number_into(&Options::registrations_total, 0, 100000000)}},
      {"--registration-window-seconds", {"N", "length of the registration window (default 3600)",
                                         number_into(&Options::registration_window_seconds, 1, 7 * 24 * 3600)}},
      {"--connections-per-address", {"N", "open connections allowed per client address (IPv6: per /64) (default 32)",
                                     number_into(&Options::connections_per_address, 1, 100000)}},
      {"--connections", {"N", "open connections allowed in all; when all are taken, a newcomer takes the oldest "
                              "connection of the address holding the most (default 4096)",
                         number_into(&Options::connections, 1, 1000000)}},
      {"--proxy", {"ADDRESSES", "proxies in front, as addresses or networks separated by commas (such as "
                                "127.0.0.1 or 10.0.0.0/8,::1): their requests are counted by the client address "
                                "they put in X-Real-IP",
                   [](Options& o, const std::string& v) {
                     // Only the text is stored; the parsed set just serves to refuse an unreadable
                     // list while parse_options can still answer with a message.
                     o.proxy = v;
                     return AddressSet::parse(v).has_value();
                   }}},
      {"--sync-quota", {"BYTES", "sync data (changes, pictures, key record) kept per account (default 1073741824, 1 GiB)",
                        number_into<long long>(&Options::sync_quota, 0, 1LL << 50)}},
      {"--sync-requests-per-minute", {"N", "sync requests allowed per client address (IPv6: per /64) within a minute "
                                           "without a live session (default 600); a live session may make ten "
                                           "times as many per account, twenty per address",
                                      number_into(&Options::sync_requests_per_minute, 1, 1000000)}},
      {"--threads", {"N", "threads serving connections (default: one per processor); password checks have their own",
                     number_into(&Options::threads, 1, 1024)}},
  };
  return table;
}

std::string usage() {
  std::ostringstream out;
  out << "usage: tovra-account-server [options]\n";
  for (const auto& [name, spec] : specs()) {
    std::string left = name + " " + spec.value_name;
    // Help texts start in a shared column: "--port N" has 8 characters and gets 22 blanks. A left
    // part of 30 or more gets one blank, so it never runs into its help.
    out << "  " << left << std::string(left.size() < 30 ? 30 - left.size() : 1, ' ') << spec.help << "\n";
  }
  out << "  --help                        this text\n";
  return out.str();
}

}  // namespace

// args must not include the program's name, since the first element is already read as an option.
// Words are taken in pairs of name and value, and the first problem ends the reading. When an
// option is repeated, the later value wins.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  Options options;
  // These two fields have no initialiser in the struct, so they must be set before anything reads
  // them. The division turns libsodium's bytes into the field's KiB.
  options.argon2_ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  options.argon2_mem_kib = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Help yields no options either, but failed stays false. The word counts only where a name is
    // expected: right after --listen it would be taken as the address.
    if (name == "--help") return {std::nullopt, usage(), false};
    auto spec = specs().find(name);
    if (spec == specs().end()) return {std::nullopt, "unknown option " + name + "\n" + usage(), true};
    if (i + 1 == args.size()) return {std::nullopt, name + " needs a value\n", true};
    const std::string& value = args[++i];
    if (!spec->second.apply(options, value)) return {std::nullopt, "bad value for " + name + ": " + value + "\n", true};
  }
  // Checked after the loop because the two may come in either order.
  if (options.tls_cert.empty() != options.tls_key.empty())
    return {std::nullopt, "--tls-cert and --tls-key go together\n", true};
  return {options, "", false};
}

}  // namespace tovra::server
