#include "formats/json_pretty.h"

#include <algorithm>
#include <vector>

namespace orvane {
namespace {

// Marks a binary value that holds the text of a number a double could not carry.
constexpr std::uint64_t kNumberText = 0x4e;

// The value a number's text stands for, exactly: its sign, its digits without leading or trailing
// zeros and the power of ten of the last digit. Zero is {false, "", 0} whatever its sign.
struct Decimal {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
  bool operator==(const Decimal&) const = default;
};

Decimal decimal_of(std::string_view number) {
  Decimal d;
  if (number.starts_with('-')) {
    d.negative = true;
    number.remove_prefix(1);
  }
  std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
  if (mantissa.size() < number.size()) {
    std::string_view power = number.substr(mantissa.size() + 1);
    bool below = power.starts_with('-');
    if (power.starts_with('-') || power.starts_with('+')) power.remove_prefix(1);
    for (char c : power) d.exponent = std::min(d.exponent * 10 + (c - '0'), 1'000'000'000'000LL);
    if (below) d.exponent = -d.exponent;
  }
  std::size_t dot = mantissa.find('.');
  d.digits = mantissa.substr(0, dot);
  if (dot != std::string_view::npos) {
    d.digits += mantissa.substr(dot + 1);
    d.exponent -= static_cast<long long>(mantissa.size() - dot - 1);
  }
  d.digits.erase(0, d.digits.find_first_not_of('0'));
  if (d.digits.empty()) return {};
  while (d.digits.ends_with('0')) {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// Builds the tree like nlohmann's own parser, but a number whose text a double does not carry exactly
// (an integer beyond 64 bits, more digits than a double keeps) stays as that text, so writing the tree
// back changes no digit. Nesting no configuration needs is refused here rather than overflowing the
// stack when the tree is written.
class JsonTreeBuilder : public Json::json_sax_t {
 public:
  Json root;

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t& text) override {
    if (decimal_of(text) == decimal_of(Json(value).dump())) return add(value);
    return add(Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberText));
  }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t&) override { return false; }  // JSON text has none
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

 private:
  static constexpr std::size_t kMaxDepth = 512;
  std::vector<Json*> open_;
  std::string key_;

  Json* place(Json value) {
    if (open_.empty()) return &(root = std::move(value));
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    return &(parent[key_] = std::move(value));
  }
  bool add(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
};

// nlohmann's dump(2) form, with kept number texts written as they were (only the tree builder makes
// binary values).
void write_pretty(std::string& out, const Json& value, std::size_t indent) {
  const auto scalar = [](const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::strict); };
  if (value.is_binary()) {
    out.append(value.get_binary().begin(), value.get_binary().end());
  } else if ((value.is_object() || value.is_array()) && !value.empty()) {
    out += value.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (const auto& [name, member] : value.items()) {
      if (!first) out += ",\n";
      first = false;
      out.append(indent + 2, ' ');
      if (value.is_object()) out += scalar(Json(name)) + ": ";
      write_pretty(out, member, indent + 2);
    }
    out += '\n';
    out.append(indent, ' ');
    out += value.is_object() ? '}' : ']';
  } else {
    out += scalar(value);
  }
}

}  // namespace

std::expected<std::string, std::string> to_pretty_json(const Json& value) {
  try {
    std::string out;
    write_pretty(out, value, 0);
    return out;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::optional<Json> parse_json(std::string_view text) {
  JsonTreeBuilder builder;
  if (!Json::sax_parse(text, &builder)) return std::nullopt;
  return std::move(builder.root);
}

}  // namespace orvane
