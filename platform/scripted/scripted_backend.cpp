#include "platform/scripted/scripted_backend.h"

#include <cstdio>

namespace platform {

Script& Script::box(int answer) {
  Script_Step s;
  s.kind = Step_Kind::Box;
  s.answer = answer;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::file(const std::string& path) {
  Script_Step s;
  s.kind = Step_Kind::File;
  s.path = path;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::cancel_file() {
  Script_Step s;
  s.kind = Step_Kind::File;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::dialog(int id, std::vector<std::pair<int, std::string>> set, int button) {
  Script_Step s;
  s.kind = Step_Kind::Dialog;
  s.dialog = id;
  s.set = std::move(set);
  s.answer = button;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::event(const Event& e) {
  Script_Step s;
  s.kind = Step_Kind::Event;
  s.event = e;
  steps.push_back(std::move(s));
  return *this;
}

std::vector<Record> Scripted_State::of(const std::string& kind) const {
  std::vector<Record> out;
  for (const Record& r : records)
    if (r.kind == kind) out.push_back(r);
  return out;
}

namespace {

const char* step_name(Step_Kind k) {
  switch (k) {
    case Step_Kind::Box: return "a message box";
    case Step_Kind::File: return "a file selector";
    case Step_Kind::Dialog: return "a dialog";
    case Step_Kind::Event: return "an event";
  }
  return "?";
}

// The next step, which must be of kind k; what asks names the request in the failure.
Script_Step& take(Step_Kind k, const std::string& what) {
  Scripted_State& s = Scripted;
  if (s.next >= s.script.steps.size())
    throw Script_Error("the script has no answer left for " + std::string(step_name(k)) + ": " + what);
  Script_Step& step = s.script.steps[s.next];
  if (step.kind != k)
    throw Script_Error("the script answers " + std::string(step_name(step.kind)) + " but the program asked for " +
                       step_name(k) + ": " + what);
  ++s.next;
  return step;
}

void record(std::string kind, std::string detail) { Scripted.records.push_back(Record{std::move(kind), std::move(detail), {}, {}}); }

std::string field_value(const Field& f) {
  switch (f.kind) {
    case Field_Kind::Text: return f.text;
    case Field_Kind::Real: {
      char b[40];
      std::snprintf(b, sizeof b, "%g", f.real_value);
      return b;
    }
    default: return std::to_string(f.int_value);
  }
}

bool set_field(Field& f, const std::string& v) {
  try {
    switch (f.kind) {
      case Field_Kind::Text: f.text = v; return true;
      case Field_Kind::Real: f.real_value = std::stod(v); return true;
      default: f.int_value = std::stoi(v); return true;
    }
  } catch (const std::exception&) {
    return false;
  }
}

std::string describe(const Primitive& p) {
  static const char* names[] = {"line", "rectangle", "polygon", "circle", "text", "clear"};
  std::string s = names[static_cast<int>(p.kind)];
  char b[64];
  for (const Point& pt : p.points) {
    std::snprintf(b, sizeof b, " %g,%g", pt.x, pt.y);
    s += b;
  }
  if (p.kind == Primitive_Kind::Circle) s += " r=" + std::to_string(p.radius);
  if (p.kind == Primitive_Kind::Text) s += " \"" + p.text + "\"";
  s += " colour=" + std::to_string(p.colour);
  if (p.xor_mode) s += " xor";
  if (p.filled) s += " filled";
  return s;
}

}  // namespace

void use_scripted_backend(Script script) {
  Scripted = Scripted_State{};
  Scripted.script = std::move(script);
  Windows.clear();
  Events = Event_Queue{};
  Gl.reset();
  Backend b;
  b.name = "scripted";
  b.message_box = [](const Box_Request& r) {
    Script_Step& step = take(Step_Kind::Box, "\"" + r.title + "\": " + r.text);
    Record rec{"box", r.title + ": " + r.text, r, {}};
    Scripted.records.push_back(std::move(rec));
    return step.answer;
  };
  b.select_file = [](const File_Request& r) -> std::optional<std::string> {
    Script_Step& step = take(Step_Kind::File, "\"" + r.title + "\"");
    record("file-dialog", r.title + " -> " + step.path.value_or("(cancelled)"));
    return step.path;
  };
  b.run_dialog = [](Dialog_Store& d) {
    Script_Step& step = take(Step_Kind::Dialog, "dialog " + std::to_string(d.id) + " \"" + d.caption + "\"");
    if (step.dialog != 0 && step.dialog != d.id)
      throw Script_Error("the script answers dialog " + std::to_string(step.dialog) + " but dialog " +
                         std::to_string(d.id) + " was shown");
    record("dialog", std::to_string(d.id) + " " + d.caption);
    for (const auto& [id, value] : step.set) {
      Field* f = d.field(id);
      if (!f) throw Script_Error("dialog " + std::to_string(d.id) + " has no field " + std::to_string(id));
      if (f->state == Field_Disabled || f->state == Field_Hidden)
        throw Script_Error("field " + std::to_string(id) + " of dialog " + std::to_string(d.id) + " cannot be typed into");
      if (!set_field(*f, value))
        throw Script_Error("\"" + value + "\" does not fit field " + std::to_string(id));
      record("field", std::to_string(d.id) + "/" + std::to_string(id) + "=" + field_value(*f));
    }
    return step.answer;
  };
  b.field_changed = [](const Dialog_Store& d, const Field& f) {
    record("field", std::to_string(d.id) + "/" + std::to_string(f.id) + "=" + field_value(f));
  };
  b.window_opened = [](const Window& w) { record("window", std::to_string(w.handle) + " " + w.title); };
  b.window_closed = [](int h) { record("close", std::to_string(h)); };
  b.window_changed = [](const Window& w, Change what) {
    const std::string h = std::to_string(w.handle) + " ";
    switch (what) {
      case Change::Text: record("text", h + std::to_string(w.text.size())); break;
      case Change::Drawing:
        // One drawing call adds one primitive (or clears the pane).
        if (!w.drawing.primitives.empty()) record("draw", h + describe(w.drawing.primitives.back()));
        break;
      case Change::Plot:
        if (w.plot) record("plot", h + w.plot->title + " (" + std::to_string(w.plot->curves.size()) + " curves)");
        break;
      case Change::Menu: record("menu", h + std::to_string(w.menu)); break;
      case Change::Status: record("status", h + w.status); break;
    }
  };
  b.wait_event = []() {
    if (std::optional<Event> e = Events.pop()) return *e;
    return take(Step_Kind::Event, "the program waits for an event").event;
  };
  b.screen_size = []() { return Scripted.screen; };
  b.start_process = [](const Process_Request& r) {
    std::string line;
    for (const std::string& a : r.argv) line += (line.empty() ? "" : " ") + a;
    Scripted.records.push_back(Record{"process", line, {}, r.argv});
    if (Scripted.run_processes) return spawn_process(r);
    Process_Result res;
    res.started = true;
    res.exit_status = 0;
    return res;
  };
  b.file_written = [](const std::string& path) { record("file", path); };
  b.stop_program = [](int status) {
    record("stop", std::to_string(status));
    throw Scripted_Stop{status};
  };
  b.save_screenshot = [](int, const std::string&) { return false; };

  // OpenGL views: frames and lists are recorded; the scene itself stays in the window table and
  // the recorder's lists, where tests read what was drawn.
  b.gl_frame = [](const Window& w) {
    if (w.gl->frames == 0) {
      record("gl-view", std::to_string(w.handle));
      return;
    }
    Gl_List drawn;
    for (const Gl_Item& i : w.gl->items(Gl.lists)) drawn.ops.push_back(*i.op);
    record("gl-frame", std::to_string(w.handle) + " " + std::to_string(w.gl->frames) + ": " + describe_list(drawn));
  };
  b.gl_list_compiled = [](int list) {
    auto it = Gl.lists.find(list);
    record("gl-list", std::to_string(list) + ": " + (it == Gl.lists.end() ? std::string("empty") : describe_list(it->second)));
  };
  b.gl_view_size = [](int) { return Scripted.gl_size; };
  b.gl_save_image = [](const Gl_Scene&, int width, int height, const std::string& path) {
    record("gl-image", path + " " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  };
  set_backend(std::move(b));
}

}  // namespace platform
