#include "history/secret_mask.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace orvane {
namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters of a setting's name, or of a bare value.
bool is_word_char(char c) {
  return is_alnum(c) || c == '_' || c == '.' || c == '-';
}

bool is_token_char(char c) {
  return is_alnum(c) || c == '_' || c == '-';
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Past the closing quote of the string whose opening quote is at `i`; the line's end when unclosed.
size_t quoted_end(std::string_view line, size_t i) {
  const char quote = line[i];
  for (size_t j = i + 1; j < line.size(); ++j) {
    if (quote == '"' && line[j] == '\\') {
      ++j;
    } else if (line[j] == quote) {
      return j + 1;
    }
  }
  return line.size();
}

// Prefixes of API keys as their services issue them, with the fewest characters that follow.
constexpr std::array<std::pair<std::string_view, size_t>, 14> kKeyPrefixes = {{{"sk-", 16},
                                                                               {"sk_", 16},
                                                                               {"ak-", 16},
                                                                               {"pk-", 16},
                                                                               {"AIza", 30},
                                                                               {"ghp_", 30},
                                                                               {"gho_", 30},
                                                                               {"ghs_", 30},
                                                                               {"ghu_", 30},
                                                                               {"github_pat_", 20},
                                                                               {"glpat-", 20},
                                                                               {"xoxb-", 20},
                                                                               {"xoxp-", 20},
                                                                               {"hf_", 30}}};

// A token that looks like a key: a known prefix, or a long random-looking part (letters and digits mixed,
// 24 or more without a "-" or "_"), which names, versions and dates never have.
bool is_key_shaped(std::string_view token) {
  for (const auto& [prefix, least] : kKeyPrefixes)
    if (token.starts_with(prefix) && token.size() >= prefix.size() + least) return true;
  size_t run = 0, digits = 0, letters = 0;
  for (char c : token) {
    if (c == '-' || c == '_') {
      run = digits = letters = 0;
      continue;
    }
    ++run;
    (c >= '0' && c <= '9' ? digits : letters) += 1;
    if (run >= 24 && digits >= 4 && letters >= 4) return true;
  }
  return false;
}

class LineMasker {
 public:
  explicit LineMasker(bool& open_array) : open_array_(open_array) {}

  std::string mask(std::string_view line) {
    out_.clear();
    secret_subject_ = false;
    pending_ = Pending::none;
    if (block_above_ && in_block(line)) return std::move(out_);
    size_t i = open_array_ ? mask_array(line, 0) : 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == '"' || c == '\'') {
        const size_t end = quoted_end(line, i);
        const bool closed = end - i >= 2 && line[end - 1] == c;
        const std::string_view content = line.substr(i + 1, end - i - 1 - (closed ? 1 : 0));
        if (auto past = quoted_setting(line, i, end, content)) {
          i = *past;
          continue;
        }
        i = after_name(line, i, end, content);
      } else if (is_word_char(c)) {
        size_t end = i;
        while (end < line.size() && is_word_char(line[end])) ++end;
        std::string_view name = line.substr(i, end - i);
        i = name == "set" ? fish_set(line, end) : after_name(line, i, end, name);
      } else {
        out_ += c;
        ++i;
      }
    }
    return std::move(out_);
  }

 private:
  // What a command-line flag just seen makes of the next word: "--header 'Name: value'" and
  // "--env NAME=VALUE" (as "mcp add" lines take them) hold a secret whatever the name.
  enum class Pending { none, header, env };

  bool& open_array_;
  std::string out_;
  bool secret_subject_ = false;  // a secret name seen with no value yet: "NAME DEFAULT=…" of pam
  Pending pending_ = Pending::none;
  // Inside a YAML block scalar of a secret ("apiKey: >-"): its lines are those indented more than this.
  std::optional<size_t> block_above_;

  static bool is_flag(std::string_view name, std::string_view long_form, std::string_view short_form) {
    return name == long_form || name == short_form;
  }

  // A line of a secret block scalar, masked whole; false (and the block over) for a line after it.
  bool in_block(std::string_view line) {
    size_t indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) ++indent;
    if (indent == line.size() || (line[indent] == '\r' && indent + 1 == line.size())) {
      out_.append(line);
      return true;
    }
    if (indent <= *block_above_) {
      block_above_.reset();
      return false;
    }
    size_t value_end = line.size();
    while (value_end > indent && (is_blank(line[value_end - 1]) || line[value_end - 1] == '\r')) --value_end;
    out_.append(line.substr(0, indent));
    out_ += mask_secret(line.substr(indent, value_end - indent));
    out_.append(line.substr(value_end));
    return true;
  }

  // A quoted "Name: value" or "NAME=value" that is not itself a key: a header or a variable given as one
  // argument. Its value is masked when the name is a secret's, or when a flag before it says it is a
  // header or an environment value; none when it is not such a string.
  std::optional<size_t> quoted_setting(std::string_view line, size_t begin, size_t end, std::string_view content) {
    const Pending pending = std::exchange(pending_, Pending::none);
    size_t after = end;
    while (after < line.size() && is_blank(line[after])) ++after;
    if (after < line.size() && (line[after] == ':' || line[after] == '=')) return std::nullopt;  // a key
    size_t name_end = 0;
    while (name_end < content.size() && is_word_char(content[name_end])) ++name_end;
    size_t sep = name_end;
    while (sep < content.size() && is_blank(content[sep])) ++sep;
    if (name_end == 0 || sep >= content.size() || (content[sep] != ':' && content[sep] != '=')) return std::nullopt;
    const bool wanted = pending == Pending::header   ? content[sep] == ':'
                        : pending == Pending::env    ? content[sep] == '='
                                                     : is_secret_name(content.substr(0, name_end));
    if (!wanted) return std::nullopt;
    size_t value = sep + 1;
    while (value < content.size() && is_blank(content[value])) ++value;
    // An authorisation scheme stays readable: "Bearer ****abcd".
    for (std::string_view scheme : {"bearer ", "basic "}) {
      const std::string_view head = content.substr(value, scheme.size());
      if (head.size() == scheme.size() &&
          std::equal(head.begin(), head.end(), scheme.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
          }))
        value += scheme.size();
    }
    out_ += line[begin];
    out_.append(content.substr(0, value));
    out_ += mask_secret(content.substr(value));
    out_.append(line.substr(begin + 1 + content.size(), end - begin - 1 - content.size()));
    return end;
  }

  // A name (quoted or bare, at [begin, end)) and, when it is a secret setting's, its value masked.
  size_t after_name(std::string_view line, size_t begin, size_t end, std::string_view name) {
    const Pending pending = std::exchange(pending_, Pending::none);
    out_.append(line.substr(begin, end - begin));
    size_t j = end;
    while (j < line.size() && is_blank(line[j])) ++j;
    const bool assigned = j < line.size() && (line[j] == ':' || line[j] == '=') &&
                          (j + 1 == line.size() || line[j + 1] != line[j]);
    const bool secret_name = is_secret_name(name);
    const bool secret = secret_name || (secret_subject_ && (name == "DEFAULT" || name == "OVERRIDE")) ||
                        (pending == Pending::env && j < line.size() && line[j] == '=');
    if (!assigned) {
      if (is_flag(name, "--header", "-H")) {
        pending_ = Pending::header;
      } else if (is_flag(name, "--env", "-e")) {
        pending_ = Pending::env;
      } else if (name.starts_with('-') && secret_name && j > end && j < line.size() && line[j] != '-') {
        // "--api-key VALUE" of a command line
        out_.append(line.substr(end, j - end));
        return mask_value(line, j, ' ');
      }
      secret_subject_ = secret_subject_ || secret_name;
      return end;
    }
    if (!secret) return end;
    const char separator = line[j++];
    while (j < line.size() && is_blank(line[j])) ++j;
    out_.append(line.substr(end, j - end));
    if (separator == ':' && j < line.size() && (line[j] == '|' || line[j] == '>') && block_header(line.substr(j + 1))) {
      block_above_ = begin;
      out_.append(line.substr(j));
      return line.size();
    }
    return mask_value(line, j, separator);
  }

  // The rest of a YAML block scalar's header after "|" or ">": chomping and indentation indicators, then
  // nothing but a comment.
  static bool block_header(std::string_view rest) {
    size_t k = 0;
    while (k < rest.size() && (rest[k] == '+' || rest[k] == '-' || (rest[k] >= '1' && rest[k] <= '9'))) ++k;
    while (k < rest.size() && (is_blank(rest[k]) || rest[k] == '\r')) ++k;
    return k == rest.size() || rest[k] == '#';
  }

  size_t mask_value(std::string_view line, size_t k, char separator) {
    if (k >= line.size()) return k;
    const char c = line[k];
    if (c == '"' || c == '\'') return mask_quoted(line, k);
    if (c == '[') {
      open_array_ = true;
      return mask_array(line, k);
    }
    if (c == '{') return k;  // an object: its members are looked at one by one
    // A bare value: YAML runs to a flow's "," "}" "]" or a comment, shell and NAME=VALUE files to a blank.
    const std::string_view stops = separator == ':' ? ",}]" : " \t;,}])";
    size_t end = k;
    while (end < line.size() && stops.find(line[end]) == std::string_view::npos &&
           !(line[end] == '#' && end > k && is_blank(line[end - 1])))
      ++end;
    size_t value_end = end;
    while (value_end > k && (is_blank(line[value_end - 1]) || line[value_end - 1] == '\r')) --value_end;
    out_ += mask_secret(line.substr(k, value_end - k));
    out_.append(line.substr(value_end, end - value_end));
    return end;
  }

  size_t mask_quoted(std::string_view line, size_t k) {
    const char quote = line[k];
    const size_t end = quoted_end(line, k);
    const bool closed = end - k >= 2 && line[end - 1] == quote;
    out_ += quote;
    out_ += mask_secret(line.substr(k + 1, end - k - 1 - (closed ? 1 : 0)));
    if (closed) out_ += quote;
    return end;
  }

  // The strings of a secret array until its "]" (which may be on a later line).
  size_t mask_array(std::string_view line, size_t k) {
    while (k < line.size()) {
      const char c = line[k];
      if (c == '"' || c == '\'') {
        k = mask_quoted(line, k);
        continue;
      }
      out_ += c;
      ++k;
      if (c == ']') {
        open_array_ = false;
        break;
      }
    }
    return k;
  }

  // fish: "set [options] NAME values…": the values of a secret NAME, up to a ";" or a comment.
  size_t fish_set(std::string_view line, size_t k) {
    out_ += "set";
    while (true) {
      size_t start = k;
      while (k < line.size() && is_blank(line[k])) ++k;
      out_.append(line.substr(start, k - start));
      size_t end = k;
      while (end < line.size() && !is_blank(line[end]) && line[end] != ';') end += line[end] == '\\' ? 2 : 1;
      end = std::min(end, line.size());
      if (end == k) return k;
      std::string_view word = line.substr(k, end - k);
      if (word.starts_with('-')) {
        out_.append(word);
        k = end;
        continue;
      }
      if (!is_secret_name(word)) return k;  // the rest is read as any other text
      out_.append(word);
      k = end;
      break;
    }
    while (k < line.size() && line[k] != ';' && !(line[k] == '#' && k > 0 && is_blank(line[k - 1]))) {
      if (is_blank(line[k])) {
        out_ += line[k++];
      } else if (line[k] == '"' || line[k] == '\'') {
        k = mask_quoted(line, k);
      } else {
        size_t end = k;
        while (end < line.size() && !is_blank(line[end]) && line[end] != ';') ++end;
        out_ += mask_secret(line.substr(k, end - k));
        k = end;
      }
    }
    return k;
  }
};

// Each key's occurrences are replaced in one pass that builds the line anew: a key found thousands of times
// in a long line never moves the rest of the line once per find.
std::string mask_known(std::string line, const std::vector<std::string>& known) {
  for (const std::string& key : known) {
    if (key.size() <= 4) continue;  // as mask_secret: too short to hide
    size_t at = line.find(key);
    if (at == std::string::npos) continue;
    const std::string masked = mask_secret(key);
    std::string out;
    out.reserve(line.size());
    size_t from = 0;
    for (; at != std::string::npos; at = line.find(key, from)) {
      out.append(line, from, at - from);
      out += masked;
      from = at + key.size();
    }
    out.append(line, from);
    line = std::move(out);
  }
  return line;
}

bool after_bearer(std::string_view out) {
  constexpr std::string_view kWord = "bearer ";
  if (out.size() < kWord.size()) return false;
  const std::string_view tail = out.substr(out.size() - kWord.size());
  for (size_t i = 0; i < kWord.size(); ++i)
    if ((tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i]) != kWord[i]) return false;
  return out.size() == kWord.size() || !is_alnum(out[out.size() - kWord.size() - 1]);
}

// Key-shaped tokens, and whatever follows "Bearer " up to a blank or a quote, masked.
std::string mask_key_shaped(std::string line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    if (after_bearer(out) && !is_blank(line[i]) && line[i] != '"' && line[i] != '\'') {
      size_t end = i;
      while (end < line.size() && !is_blank(line[end]) && line[end] != '"' && line[end] != '\'' &&
             line[end] != ',')
        ++end;
      out += mask_secret(std::string_view(line).substr(i, end - i));
      i = end;
      continue;
    }
    if (!is_token_char(line[i])) {
      out += line[i++];
      continue;
    }
    size_t end = i;
    while (end < line.size() && is_token_char(line[end])) ++end;
    std::string_view token = std::string_view(line).substr(i, end - i);
    out += is_key_shaped(token) ? mask_secret(token) : std::string(token);
    i = end;
  }
  return out;
}

}  // namespace

std::string mask_secret(std::string_view value) {
  // Characters, not bytes: the tail never cuts a UTF-8 sequence.
  std::size_t start = value.size(), kept = 0;
  while (start > 0 && kept < 5) {
    --start;
    if ((static_cast<unsigned char>(value[start]) & 0xC0) != 0x80) ++kept;
  }
  if (kept <= 4) return std::string(value);
  std::size_t tail = start;
  while (++tail < value.size() && (static_cast<unsigned char>(value[tail]) & 0xC0) == 0x80) {
  }
  return "****" + std::string(value.substr(tail));
}

namespace {

// Whether a word of a name, as written, is `lower` in any case.
bool word_is(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] - 'A' + 'a') : word[i]) != lower[i]) return false;
  return true;
}

bool word_is_one_of(std::string_view word, std::initializer_list<std::string_view> list) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view lower) { return word_is(word, lower); });
}

}  // namespace

bool is_secret_name(std::string_view name) {
  // The name's words, split at "_", "-", ".", blanks and where camelCase turns upper, read in place (a line
  // may hold hundreds of thousands of names).
  const auto is_alnum_at = [&](size_t k) {
    const char c = name[k];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::string_view previous, last;  // last: the last word that is not all digits
  for (size_t i = 0; i < name.size();) {
    if (!is_alnum_at(i)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < name.size() && is_alnum_at(end) &&
           !(name[end] >= 'A' && name[end] <= 'Z' && name[end - 1] >= 'a' && name[end - 1] <= 'z'))
      ++end;
    const std::string_view word = name.substr(i, end - i);
    i = end;
    // Words that name a secret wherever they stand, and words that do so only as the name's last word
    // ("OPENAI_API_KEY", "auth_token", but not "selectedAuthType", "max_tokens" or "key_id").
    if (word_is_one_of(word, {"secret", "secrets", "password", "passwd", "passphrase", "credential", "credentials",
                              "apikey", "apikeys"}))
      return true;
    if (word_is(previous, "api") && word_is_one_of(word, {"key", "keys"})) return true;
    previous = word;
    if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) last = word;
  }
  return word_is_one_of(last, {"key", "keys", "token", "auth", "authorization", "pat"});
}

std::string mask_secret_text(std::string_view text, const std::vector<std::string>& known) {
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  out.reserve(text.size());
  for (const std::string& line : mask_secret_lines(lines, known)) out.append(line).append("\n");
  out.pop_back();
  return out;
}

std::vector<std::string> mask_secret_lines(const std::vector<std::string>& lines, const std::vector<std::string>& known) {
  std::vector<std::string> masked;
  masked.reserve(lines.size());
  bool open_array = false;
  LineMasker masker(open_array);
  for (const std::string& line : lines) masked.push_back(mask_key_shaped(masker.mask(mask_known(line, known))));
  return masked;
}

std::string without_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b && i + 1 < text.size() && (text[i + 1] == '[' || text[i + 1] == ']')) {
      // A control sequence up to its final byte, or an operating system command up to BEL or ESC "\".
      const bool command = text[i + 1] == ']';
      for (i += 2; i < text.size(); ++i) {
        const unsigned char d = static_cast<unsigned char>(text[i]);
        if (command ? (d == 0x07 || (d == 0x1b && i + 1 < text.size() && text[i + 1] == '\\')) : (d >= 0x40 && d <= 0x7e))
          break;
      }
      if (command && i < text.size() && text[i] == 0x1b) ++i;
      continue;
    }
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) continue;
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      ++i;  // C1 control, such as CSI as one character
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace orvane
