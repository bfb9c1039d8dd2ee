/*
 * Turns a segment plan into XML text and back, and replaces a file with such text in one step.
 * format writes the elements in a fixed order; parse finds them by name in whatever order they
 * come. parse looks at form only: it does not compare TasksCount with the Task elements it met,
 * nor the positions with each other.
 */
#include "engine/TaskInfoFile.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Text.h"

namespace taskinfo {
namespace {

void addText(tinyxml2::XMLDocument& xml, tinyxml2::XMLElement* parent, const char* name, const std::string& text) {
  tinyxml2::XMLElement* e = xml.NewElement(name);
  e->SetText(text.c_str());
  parent->InsertEndChild(e);
}

template <typename T>
void addNumber(tinyxml2::XMLDocument& xml, tinyxml2::XMLElement* parent, const char* name, T value) {
  addText(xml, parent, name, std::to_string(value));
}

// Whole text of an element, digits only after optional blanks; anything else
// leaves the field unchanged.
template <typename T>
void readNumber(const tinyxml2::XMLElement* e, T& field) {
  const char* text = e->GetText();
  if (!text) return;
  const std::optional<std::int64_t> v = platform::parseLeadingInt64(text);
  if (!v) return;
  // A 32-bit field takes only what fits: 3000000000 parses as 64 bits but would change its value
  // in the cast, so the field keeps what it had.
  if constexpr (sizeof(T) == 4) {
    if (*v < INT32_MIN || *v > INT32_MAX) return;
  }
  field = static_cast<T>(*v);
}

void readText(const tinyxml2::XMLElement* e, std::string& field) {
  const char* text = e->GetText();
  // Unlike a number, an element without text overwrites the field, leaving it empty.
  field = text ? text : "";
}

}  // namespace

std::string format(const Document& doc) {
  tinyxml2::XMLDocument xml;
  tinyxml2::XMLElement* root = xml.NewElement("TaskInfo");
  xml.InsertEndChild(root);
  addNumber(xml, root, "TasksCount", doc.TasksCount);
  addNumber(xml, root, "ContentLength", doc.ContentLength);
  addNumber(xml, root, "DownloadTime", doc.DownloadTime);
  for (const Segment& s : doc.Tasks) {
    tinyxml2::XMLElement* task = xml.NewElement("Task");
    root->InsertEndChild(task);
    addNumber(xml, task, "StartPos", s.StartPos);
    addNumber(xml, task, "EndPos", s.EndPos);
    addNumber(xml, task, "DownloadedPos", s.DownloadedPos);
    addText(xml, task, "RemotePath", s.RemotePath);
    addText(xml, task, "LocalPath", s.LocalPath);
    addNumber(xml, task, "TaskStatus", s.TaskStatus);
    addNumber(xml, task, "TaskId", s.TaskId);
    addNumber(xml, task, "RequestTimes", s.RequestTimes);
  }
  tinyxml2::XMLPrinter printer;
  xml.Print(&printer);
  // CStrSize counts the closing null, which must not reach the file; the test for 0 keeps the
  // subtraction from going below zero.
  return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// Values are laid over what doc already holds and tasks are appended, so pass a fresh Document. On
// false, doc has not been touched.
bool parse(std::string_view text, Document& doc) {
  tinyxml2::XMLDocument xml(true, tinyxml2::PRESERVE_WHITESPACE);
  if (xml.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = xml.FirstChildElement();
  if (!root) return false;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string_view name = e->Name();
    if (name == "TasksCount") {
      readNumber(e, doc.TasksCount);
    } else if (name == "ContentLength") {
      readNumber(e, doc.ContentLength);
    } else if (name == "DownloadTime") {
      readNumber(e, doc.DownloadTime);
    } else if (name == "Task") {
      // Starts from defaults for each Task, so a field it lacks reads as 0 or empty and not as the
      // previous segment's value.
      Segment s;
      for (const tinyxml2::XMLElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
        const std::string_view field = f->Name();
        if (field == "StartPos")
          readNumber(f, s.StartPos);
        else if (field == "EndPos")
          readNumber(f, s.EndPos);
        else if (field == "DownloadedPos")
          readNumber(f, s.DownloadedPos);
        else if (field == "RemotePath")
          readText(f, s.RemotePath);
        else if (field == "LocalPath")
          readText(f, s.LocalPath);
        else if (field == "TaskStatus")
          readNumber(f, s.TaskStatus);
        else if (field == "TaskId")
          readNumber(f, s.TaskId);
      }
      s.RequestTimes = 0;
      doc.Tasks.push_back(std::move(s));
    }
  }
  return true;
}

bool writeAtomically(const std::string& path, std::string_view text, bool sync) {
  // The temporary file lies in the same folder because rename replaces a file in one step only
  // within one file system. Its name is fixed, so two writers of one path must not overlap.
  const std::string temp = path + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes also ends the loop, which could otherwise spin forever; the short count
    // then makes ok false.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The sync must come before the rename, or the new name could reach the disk ahead of its
  // contents.
  const bool ok = done == text.size() && (!sync || ::fdatasync(fd) == 0);
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace taskinfo
