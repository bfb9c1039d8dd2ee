// The task-info file: the segment plan and progress of one download, kept
// beside the setup file so a stopped download goes on where it stopped.
//
//   <TaskInfo>
//       <TasksCount>n</TasksCount>
//       <ContentLength>bytes</ContentLength>
//       <DownloadTime>ms</DownloadTime>
//       <Task>
//           <StartPos/> <EndPos/> <DownloadedPos/> <RemotePath/>
//           <LocalPath/> <TaskStatus/> <TaskId/> <RequestTimes/>
//       </Task> ...
//   </TaskInfo>
//
// No declaration, four blanks per level, LF line ends (CR LF is read too).
// Plain values in and out, so the reader can be fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taskinfo {

struct Segment {
  std::int64_t StartPos = 0;
  std::int64_t EndPos = 0;
  std::int64_t DownloadedPos = 0;
  std::string RemotePath;
  std::string LocalPath;
  std::int32_t TaskStatus = 0;
  std::int32_t TaskId = 0;
  std::int32_t RequestTimes = 0;
};

struct Document {
  std::int32_t TasksCount = 0;
  std::int64_t ContentLength = 0;
  std::int64_t DownloadTime = 0;
  std::vector<Segment> Tasks;
};

std::string format(const Document& doc);

// Reads what the text holds: the first element is the root whatever its
// name; unknown names are ignored; a number that does not parse leaves the
// field as it was; RequestTimes always reads as 0. False when the text is
// not XML or has no root element.
bool parse(std::string_view text, Document& doc);

// Writes the text to a temporary name beside path and renames it over path,
// so a reader finds either the old file or the new one. With sync the text
// is on disk before the rename, so after a crash of the machine the file is
// the old one or the new one too (without, it may then be empty, which the
// reader rejects like any broken file).
bool writeAtomically(const std::string& path, std::string_view text, bool sync = true);

}  // namespace taskinfo
