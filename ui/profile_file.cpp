#include "ui/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace selvarin {

namespace {

// One line of the text: [begin, content_end) is its text without the line
// ending, [content_end, end) the ending itself ("\n", "\r\n" or nothing for an
// unterminated last line).
struct TextLine {
  std::size_t begin;
  std::size_t content_end;
  std::size_t end;
};

std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t newline = text.find('\n', begin);
    if (newline == std::string_view::npos) {
      lines.push_back({begin, text.size(), text.size()});
      break;
    }
    std::size_t content_end = newline;
    if (content_end > begin && text[content_end - 1] == '\r') --content_end;
    lines.push_back({begin, content_end, newline + 1});
    begin = newline + 1;
  }
  return lines;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The name of a section header line "[name]", or nothing for other lines.
std::optional<std::string_view> section_name(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(1, close - 1));
}

// The key of a "key=value" line and the offset of its '=' in the line.
struct KeyLine {
  std::string_view key;
  std::size_t equals;
};

std::optional<KeyLine> key_line(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{trimmed(line.substr(0, equals)), equals};
}

// Where a key stands or would go in a text.
struct KeyPlace {
  bool section_found = false;
  std::size_t section_end_line = 0;  // one past the section's last non-blank line
  std::optional<std::size_t> key_line_index;
};

KeyPlace find_key(std::string_view text, const std::vector<TextLine>& lines,
                  std::string_view section, std::string_view key) {
  KeyPlace place;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = text.substr(lines[i].begin, lines[i].content_end - lines[i].begin);
    if (auto name = section_name(line)) {
      if (inside) break;  // the end of the first matching section
      if (same_name(*name, section)) {
        inside = true;
        place.section_found = true;
        place.section_end_line = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (!trimmed(line).empty()) place.section_end_line = i + 1;
    if (auto kl = key_line(line); kl && same_name(kl->key, key)) {
      place.key_line_index = i;
      break;
    }
  }
  return place;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return contents;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Permission bits for a file that does not exist yet: 0666 less the umask.
mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> profile_value(std::string_view contents, std::string_view section,
                                         std::string_view key) {
  auto lines = split_lines(contents);
  KeyPlace place = find_key(contents, lines, section, key);
  if (!place.key_line_index) return std::nullopt;
  const TextLine& l = lines[*place.key_line_index];
  std::string_view line = contents.substr(l.begin, l.content_end - l.begin);
  return std::string(trimmed(line.substr(key_line(line)->equals + 1)));
}

std::string profile_with_value(std::string_view contents, std::string_view section,
                               std::string_view key, std::string_view value) {
  // A value is one line: a line break in it would make the rest of it a line
  // of its own, another key or section. As with a zero-ended text, it ends
  // at the first zero character.
  value = value.substr(0, value.find_first_of(std::string_view("\0\r\n", 3)));
  auto lines = split_lines(contents);
  std::string_view ending =
      (!lines.empty() && lines.front().end - lines.front().content_end == 2) ? "\r\n" : "\n";
  KeyPlace place = find_key(contents, lines, section, key);

  std::string out;
  out.reserve(contents.size() + section.size() + key.size() + value.size() + 8);
  if (place.key_line_index) {
    const TextLine& l = lines[*place.key_line_index];
    std::string_view line = contents.substr(l.begin, l.content_end - l.begin);
    out.append(contents.substr(0, l.begin + key_line(line)->equals + 1));
    out.append(value);
    out.append(contents.substr(l.content_end));
    return out;
  }

  std::string new_key_line = std::string(key) + "=" + std::string(value) + std::string(ending);
  // Text before the insertion point, ended by a line ending when it lacks one.
  auto append_head = [&](std::size_t head_end) {
    out.append(contents.substr(0, head_end));
    if (head_end > 0 && contents[head_end - 1] != '\n') out.append(ending);
  };
  if (place.section_found) {
    std::size_t at = lines[place.section_end_line - 1].end;
    append_head(at);
    out.append(new_key_line);
    out.append(contents.substr(at));
  } else {
    append_head(contents.size());
    out.append("[").append(section).append("]").append(ending);
    out.append(new_key_line);
  }
  return out;
}

std::optional<std::string> read_profile_string(const std::filesystem::path& file,
                                               std::string_view section, std::string_view key) {
  auto contents = read_whole_file(file);
  if (!contents) return std::nullopt;
  return profile_value(*contents, section, key);
}

bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value) {
  std::error_code ec;
  // A settings file that is a symbolic link is updated where it points.
  std::filesystem::path target = file;
  if (std::filesystem::is_symlink(file, ec)) {
    target = std::filesystem::canonical(file, ec);
    if (ec) return false;
  }
  mode_t mode = new_file_mode();
  std::string old_contents;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    auto read = read_whole_file(target);
    if (!read) return false;  // never replace a file that could not be read
    old_contents = std::move(*read);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }
  std::string new_contents = profile_with_value(old_contents, section, key, value);

  std::filesystem::path dir = target.parent_path();
  std::string temp_name = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, new_contents) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    std::filesystem::rename(temp_name, target, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(temp_name, ec);
  return ok;
}

}  // namespace selvarin
