#include "text/file_units.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>

namespace file_units {
namespace {

namespace fs = std::filesystem;

struct Unit {
  std::fstream stream;
  std::string path;       // the file the caller named
  std::string temp_path;  // where a Replace unit writes until it is closed
  std::string key;        // resolved path, for unit_of
  Mode mode = Mode::Read;
  Access access = Access::Sequential;
};

std::map<int, std::unique_ptr<Unit>>& units() {
  static std::map<int, std::unique_ptr<Unit>> table;
  return table;
}

bool preconnected(int unit) {
  return unit == Stderr_Unit || unit == Stdin_Unit || unit == Stdout_Unit;
}

std::string resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

Unit* find(int unit) {
  auto it = units().find(unit);
  return it == units().end() ? nullptr : it->second.get();
}

std::ostream* out_stream(int unit) {
  if (unit == Stdout_Unit) return &std::cout;
  if (unit == Stderr_Unit) return &std::cerr;
  Unit* u = find(unit);
  if (u == nullptr || u->mode == Mode::Read) return nullptr;
  return &u->stream;
}

// Name of a fresh temporary file in the folder of path.
std::string temp_name_for(const std::string& path) {
  fs::path p(path);
  for (int k = 0; k < 1000; ++k) {
    fs::path t = p;
    t += ".tmp" + std::to_string(k);
    std::error_code ec;
    if (!fs::exists(t, ec)) return t.string();
  }
  return path + ".tmp";
}

}  // namespace

int open(int unit, const std::string& path, Mode mode, Access access) {
  if (unit < 0) return IO_Bad_Unit;
  if (preconnected(unit) || find(unit) != nullptr) return IO_Unit_In_Use;
  auto u = std::make_unique<Unit>();
  u->path = path;
  u->mode = mode;
  u->access = access;
  std::ios::openmode om = std::ios::binary;  // line ends are handled here, not by the stream
  switch (mode) {
    case Mode::Read: om |= std::ios::in; break;
    case Mode::Write: om |= std::ios::out | std::ios::trunc; break;
    case Mode::Replace: om |= std::ios::out | std::ios::trunc; break;
    case Mode::Append: om |= std::ios::out | std::ios::app; break;
  }
  std::string target = path;
  if (mode == Mode::Replace) {
    u->temp_path = temp_name_for(path);
    target = u->temp_path;
  }
  u->stream.open(target, om);
  if (!u->stream.is_open()) return IO_Open_Failed;
  u->key = resolved(path);
  units()[unit] = std::move(u);
  return IO_OK;
}

int close(int unit, bool keep) {
  if (unit == Stdout_Unit || unit == Stderr_Unit) return flush(unit);
  auto it = units().find(unit);
  if (it == units().end()) return IO_OK;
  Unit& u = *it->second;
  u.stream.flush();
  // A unit read to its end has its fail bit set: that is no write failure.
  const bool good = u.mode == Mode::Read || static_cast<bool>(u.stream);
  u.stream.close();
  int status = good ? IO_OK : IO_Write_Failed;
  std::error_code ec;
  if (u.mode == Mode::Replace) {
    if (keep && status == IO_OK) {
      fs::rename(u.temp_path, u.path, ec);
      if (ec) {
        status = IO_Rename_Failed;
        fs::remove(u.temp_path, ec);
      }
    } else {
      fs::remove(u.temp_path, ec);
    }
  } else if (!keep) {
    fs::remove(u.path, ec);
  }
  units().erase(it);
  return status;
}

void close_all() {
  while (!units().empty()) close(units().begin()->first, true);
}

bool is_connected(int unit) { return preconnected(unit) || find(unit) != nullptr; }

int unit_of(const std::string& path) {
  const std::string key = resolved(path);
  for (const auto& [n, u] : units())
    if (u->key == key) return n;
  return -1;
}

std::string name_of(int unit) {
  Unit* u = find(unit);
  return u == nullptr ? std::string() : u->path;
}

int read_line(int unit, std::string& line) {
  std::istream* in = nullptr;
  if (unit == Stdin_Unit) {
    in = &std::cin;
  } else {
    Unit* u = find(unit);
    if (u == nullptr) return IO_Not_Connected;
    if (u->mode != Mode::Read) return IO_Wrong_Mode;
    in = &u->stream;
  }
  line.clear();
  if (!std::getline(*in, line)) {
    if (in->eof() && line.empty()) return IO_EOF;
    if (!in->eof()) return IO_Read_Failed;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return IO_OK;
}

int write_text(int unit, std::string_view text) {
  if (unit < 0) return IO_Bad_Unit;
  std::ostream* out = out_stream(unit);
  if (out == nullptr) return is_connected(unit) ? IO_Wrong_Mode : IO_Not_Connected;
  out->write(text.data(), static_cast<std::streamsize>(text.size()));
  return *out ? IO_OK : IO_Write_Failed;
}

int write_line(int unit, std::string_view text) {
  int status = write_text(unit, text);
  if (status != IO_OK) return status;
  return write_text(unit, "\n");
}

int rewind(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return preconnected(unit) ? IO_OK : IO_Not_Connected;
  u->stream.clear();
  if (u->mode == Mode::Read)
    u->stream.seekg(0);
  else
    u->stream.seekp(0);
  return u->stream ? IO_OK : IO_Read_Failed;
}

int flush(int unit) {
  std::ostream* out = out_stream(unit);
  if (out == nullptr) return is_connected(unit) ? IO_OK : IO_Not_Connected;
  out->flush();
  return *out ? IO_OK : IO_Write_Failed;
}

int write_bytes(int unit, const void* data, std::size_t n) {
  return write_text(unit, std::string_view(static_cast<const char*>(data), n));
}

int read_bytes(int unit, void* data, std::size_t n) {
  Unit* u = find(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->mode != Mode::Read) return IO_Wrong_Mode;
  u->stream.read(static_cast<char*>(data), static_cast<std::streamsize>(n));
  if (static_cast<std::size_t>(u->stream.gcount()) != n) return u->stream.eof() ? IO_EOF : IO_Read_Failed;
  return IO_OK;
}

namespace {

template <class U>
int write_le(int unit, U bits) {
  unsigned char b[sizeof(U)];
  for (std::size_t k = 0; k < sizeof(U); ++k) b[k] = static_cast<unsigned char>(bits >> (8 * k));
  return write_bytes(unit, b, sizeof(U));
}

template <class U>
int read_le(int unit, U& bits) {
  unsigned char b[sizeof(U)];
  int status = read_bytes(unit, b, sizeof(U));
  if (status != IO_OK) return status;
  bits = 0;
  for (std::size_t k = 0; k < sizeof(U); ++k) bits |= static_cast<U>(b[k]) << (8 * k);
  return IO_OK;
}

}  // namespace

int write_i32(int unit, std::int32_t v) { return write_le(unit, static_cast<std::uint32_t>(v)); }
int write_f32(int unit, float v) { return write_le(unit, std::bit_cast<std::uint32_t>(v)); }
int write_f64(int unit, double v) { return write_le(unit, std::bit_cast<std::uint64_t>(v)); }
int write_logical(int unit, bool v) { return write_i32(unit, v ? -1 : 0); }

int read_i32(int unit, std::int32_t& v) {
  std::uint32_t bits = 0;
  int status = read_le(unit, bits);
  if (status == IO_OK) v = static_cast<std::int32_t>(bits);
  return status;
}
int read_f32(int unit, float& v) {
  std::uint32_t bits = 0;
  int status = read_le(unit, bits);
  if (status == IO_OK) v = std::bit_cast<float>(bits);
  return status;
}
int read_f64(int unit, double& v) {
  std::uint64_t bits = 0;
  int status = read_le(unit, bits);
  if (status == IO_OK) v = std::bit_cast<double>(bits);
  return status;
}
int read_logical(int unit, bool& v) {
  std::int32_t i = 0;
  int status = read_i32(unit, i);
  if (status == IO_OK) v = (i & 1) != 0;
  return status;
}

}  // namespace file_units
