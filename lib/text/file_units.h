// File units: integer handles for open files, as the library's readers and writers use them.
//
// A unit is connected to one file at a time. Units 0, 5 and 6 are preconnected to standard
// error, standard input and standard output. Every operation returns an I/O status in the
// classic sense: 0 success, -1 end of file, a positive number for an error (the table below).
// Nothing here throws or prints.
//
// A unit opened with Mode::Replace writes into a temporary file beside the target, "<name>.tmpN"
// with the first N whose file does not exist, created exclusively so that two runs never share
// one; close() renames it into place, so a run that fails half-way never leaves a truncated file
// behind. A target that is a symbolic link is written through to the file the link names (the
// link stays), the replaced file's permission bits are kept, and a file that opening for writing
// would refuse (read-only, a folder) is not replaced: close() fails with IO_Rename_Failed and the
// system's reason. A FIFO or a device is written directly, as by Mode::Write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace file_units {

inline constexpr int Stderr_Unit = 0;
inline constexpr int Stdin_Unit = 5;
inline constexpr int Stdout_Unit = 6;

// I/O status values.
inline constexpr int IO_OK = 0;
inline constexpr int IO_EOF = -1;
inline constexpr int IO_Not_Connected = 1;  // the unit has no file
inline constexpr int IO_Open_Failed = 2;    // the file could not be opened or created
inline constexpr int IO_Unit_In_Use = 3;    // open() on a unit that is already connected
inline constexpr int IO_Read_Failed = 4;
inline constexpr int IO_Write_Failed = 5;
inline constexpr int IO_Wrong_Mode = 6;     // e.g. reading from a unit opened for writing
inline constexpr int IO_Bad_Unit = 7;       // negative unit number
inline constexpr int IO_Rename_Failed = 8;  // a replaced file could not be moved into place

enum class Mode {
  Read,     // existing file, positioned at its start
  Write,    // new or truncated file
  Replace,  // as Write, through a temporary file renamed into place on close
  Append,   // existing or new file, positioned at its end
};

enum class Access { Sequential, Stream };  // Stream: unformatted bytes

// Connects unit to path. Fails with IO_Unit_In_Use when the unit is already connected. For
// reading, a FIFO, a device or a socket is refused (IO_Open_Failed, failure_reason(unit) "not
// a regular file"): it could wait for a writer or never end.
int open(int unit, const std::string& path, Mode mode, Access access = Access::Sequential);

// Disconnects unit; a Replace unit is renamed into place when keep is true, deleted otherwise.
// Any other unit is deleted when keep is false only if its open created the file (nothing was
// at its path): an input, a file that existed before, a FIFO or a device stays.
// Closing a unit that is not connected is no error; preconnected units are only flushed.
// IO_Write_Failed when a write to the file failed (a Replace unit then keeps the older file),
// IO_Rename_Failed when the new file could not be moved into place; failure_reason(unit) tells
// why.
int close(int unit, bool keep = true);

// The system's reason for the failure of the last open() or close() of unit ("No space left on
// device", "Is a directory"), kept on that unit number until its next open() or close(); blank
// when that call succeeded, its failure has no system reason, or unit is no valid unit number.
std::string failure_reason(int unit);

// Why path cannot be read as an input file; a blank reason when it is a regular file (or a link
// to one) that opens for reading. missing: nothing of that name is there (no such file, or a
// folder on its way is missing). The reason is the system's ("No such file or directory", "Is a
// directory", "Too many levels of symbolic links", "Permission denied"), or "not a regular file"
// for a FIFO, a device or a socket, which is not opened to find out (a FIFO waits for a writer).
struct Input_Failure {
  bool missing = false;
  std::string reason;
};
Input_Failure input_failure(const std::string& path);

// The file that a replacing write changes: path with its symbolic links followed, each relative
// link taken from the folder of the link; path itself when it is no link or a link cannot be read.
std::string replace_target(const std::string& path);

// For a writer of its own that replaces target (the result of replace_target): the system's
// error number that refuses it (0 when it may be replaced or does not exist yet), and the
// permission bits the new file takes when target exists.
int replace_check(const std::string& target, std::optional<unsigned>& mode);

// Why a replacing write of path (its links followed) could not be put in place on close (a
// folder of its name, a read-only file), in the system's words; blank when it can. A run that
// writes several results checks each before it puts the first in place.
std::string replace_refusal(const std::string& path);

// True when a and b name one existing file (the same device and inode: a link, another spelling
// of the path or a hard link included). A program checks each file it writes against the files
// it reads, so that no result replaces the data it came from.
bool same_file(const std::string& a, const std::string& b);

// Writes text as the whole of the file at path by the rules of Mode::Replace (a temporary file
// beside it, renamed into place when complete; links, permission bits and refusals as there).
// IO_OK, IO_Open_Failed, IO_Write_Failed or IO_Rename_Failed; reason (when given) gets the
// system's reason of a failure.
int replace_file(const std::string& path, std::string_view text, std::string* reason = nullptr);

// Installs handlers of every signal whose default action ends the process and that can be
// caught (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, ..., and the program's own faults
// such as SIGSEGV and SIGABRT) that delete the temporary files of the Replace units still open
// and then end the process by the same signal, so that its status shows it. A signal that the
// process ignores stays ignored, and one that already has a handler keeps it. SIGXFSZ no longer
// ends the process: a write past the file-size limit fails with the system's reason ("File too
// large"), reported as any failed write. open() and close() hold the signals from outside the
// program back while a temporary file is created and made known to the handlers, or moved into
// place and forgotten, so that no signal finds a temporary file that the handlers do not know of.
// Every program calls this first in its main.
void remove_temporaries_on_signals();

// A temporary file that a writer of its own makes beside its target and then renames or removes
// (the platform's file writer), known to those handlers from before it is created until after it
// is gone: remember_temporary_file gives the slot that forget_temporary_file frees (-1 when all
// are taken: that file stays after a signal). The name must be this process's own, so that a
// handler that finds it already renamed deletes nothing else.
int remember_temporary_file(const std::string& path);
void forget_temporary_file(int slot);

// A run whose results must all be put in place or none: after hold_replacements(), close() of
// a Replace unit checks its file (a failed write, a refused place) as always but leaves the new
// file as its temporary, removed on a signal; commit_replacements() then puts every held file in
// place when none failed and every place still takes its file (each is checked before the first
// is moved), and otherwise removes them all, so that every file of an earlier run stays.
// abandon_replacements() removes them all. Both end the holding. commit_replacements() is
// false when a held close failed (already reported by that close) or a place refused its file:
// failed_path and reason (when given) then name that file and the system's reason.
void hold_replacements();
bool commit_replacements(std::string* failed_path = nullptr, std::string* reason = nullptr);
void abandon_replacements();
bool holding_replacements();
// Where the held replacement of path (its links followed) stands until the commit, for a run
// that reads back a result it wrote; path itself when none is held for it.
std::string held_replacement(const std::string& path);

// Closes every unit that open() connected (a Replace unit is kept).
void close_all();

bool is_connected(int unit);

// The unit connected to the file at path (compared after resolving the path), or -1.
int unit_of(const std::string& path);

// The path a unit is connected to (blank for the preconnected units and free units).
std::string name_of(int unit);

// Text records. A read line loses its line end: LF, CR LF or a lone CR (old Mac files); the last
// line of a file may lack it. A UTF-8 byte-order mark at the start of a file is skipped. A reader
// that holds a stream of its own reads its lines by the same rule (get_line, text/text_lines.h).
int read_line(int unit, std::string& line);
int write_line(int unit, std::string_view text);
// Writes text without a line end (a prompt, or a record built in pieces).
int write_text(int unit, std::string_view text);

int rewind(int unit);
int flush(int unit);

// Text read in blocks (a reader that scans lines in memory): up to n bytes of a unit opened for
// reading, from where it stands, into data; got tells how many (0 at the end of the file, with
// IO_EOF); a byte-order mark at the start of the file is skipped. back() then steps the unit n
// bytes back, so that it stands after the last line the reader took; false (IO_Read_Failed)
// where the unit cannot step back (standard input).
int read_block(int unit, char* data, std::size_t n, std::size_t& got);
int back(int unit, std::size_t n);

// Unformatted stream records, little-endian; a logical is written as a 4-byte integer, true as -1,
// and read back by its lowest bit.
int write_bytes(int unit, const void* data, std::size_t n);
int read_bytes(int unit, void* data, std::size_t n);
int write_i32(int unit, std::int32_t v);
int write_f32(int unit, float v);
int write_f64(int unit, double v);
int write_logical(int unit, bool v);
int read_i32(int unit, std::int32_t& v);
int read_f32(int unit, float& v);
int read_f64(int unit, double& v);
int read_logical(int unit, bool& v);

}  // namespace file_units
