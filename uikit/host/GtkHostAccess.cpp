/*
 * Presents the controls that the kit paints itself to screen readers as a tree of ATK objects. The
 * constructor ties a GtkHostAccess to its window under kAccessKey; the window's accessible finds
 * it there and offers the root control as its one child. Objects for controls are made when first
 * asked for, by objectFor(), and kept in objects_, which holds a reference to each. Questions are
 * answered from the live control through Accessibility. Changes travel the other way: the core's
 * two hooks lead to changed(), which compares with what readers last heard and signals the
 * difference. When a control goes, its object is cut loose and reports itself defunct.
 */
#include "uikit/host/GtkHostAccess.h"

#include <gtk/gtk-a11y.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "uikit/controls/Edit.h"
#include "uikit/core/Control.h"
#include "uikit/core/WindowCore.h"

// GObject types, in GLib's C conventions: the window subclass exists only to
// give the window an accessible that lists the controls.
namespace {

const char kAccessKey[] = "qm-kit-access";

// GObject treats a pointer to an instance as a pointer to its parent type, so `parent` must stay
// the first member, here and in the instance and class structs below.
struct QmKitWindow {
  GtkWindow parent;
};
struct QmKitWindowClass {
  GtkWindowClass parent;
};
// GTK accepts an accessible type for a widget class only if it derives from the one its parent
// class uses, hence the GtkWindowAccessible base.
struct QmKitWindowAccessible {
  GtkWindowAccessible parent;
};
struct QmKitWindowAccessibleClass {
  GtkWindowAccessibleClass parent;
};

// One control. `control` and `access` are cleared when the control goes
// (the object may live on in a reader's cache, defunct).
struct QmKitControlAccessible {
  // GObject fills a new instance with zeros and runs no C++ constructor for it, so the members
  // must be types that can start that way. Until objectFor() sets `control`, the object answers
  // like one whose control has gone.
  AtkObject parent;
  uikit::Control* control;
  uikit::GtkHostAccess* access;
  uikit::AccessState reported;  // the state readers last heard of
  gint textLength;              // characters readers last heard of (edits)
  gchar* name;                  // the last name handed out
  gchar* description;           // and description
};
struct QmKitControlAccessibleClass {
  AtkObjectClass parent;
};
// A progress bar: a control with a value.
struct QmKitValueAccessible {
  QmKitControlAccessible parent;
};
struct QmKitValueAccessibleClass {
  QmKitControlAccessibleClass parent;
};

}  // namespace

extern "C" {
// Declared ahead because the functions below call them before the G_DEFINE_TYPE macros define
// them. The C linkage must match that of the definitions.
GType qm_kit_window_get_type();
GType qm_kit_window_accessible_get_type();
GType qm_kit_control_accessible_get_type();
GType qm_kit_value_accessible_get_type();
}

namespace {

using uikit::AccessAction;
using uikit::AccessDescription;
using uikit::Accessibility;
using uikit::AccessRole;
using uikit::Control;
using uikit::GtkHostAccess;

// Takes AtkObject pointers and interface pointers such as AtkText* alike, since in GObject both
// are the address of the same instance. Progress bars pass the check too, because their type
// derives from the control type.
QmKitControlAccessible* controlOf(gpointer p) {
  return reinterpret_cast<QmKitControlAccessible*>(
      G_TYPE_CHECK_INSTANCE_CAST(p, qm_kit_control_accessible_get_type(), QmKitControlAccessible));
}

// Null once the widget is gone, and also before a GtkHostAccess is attached or after it is
// destroyed, so callers must test the result.
GtkHostAccess* accessOfWindow(AtkObject* obj) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(obj));
  return widget ? static_cast<GtkHostAccess*>(g_object_get_data(G_OBJECT(widget), kAccessKey)) : nullptr;
}

// There is no default label, so a compiler that warns of unhandled enumerators can point at a
// newly added role.
AtkRole atkRole(AccessRole role) {
  switch (role) {
    case AccessRole::Panel:
      return ATK_ROLE_PANEL;
    case AccessRole::Label:
      return ATK_ROLE_LABEL;
    case AccessRole::PushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case AccessRole::CheckBox:
      return ATK_ROLE_CHECK_BOX;
    case AccessRole::RadioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case AccessRole::ComboBox:
      return ATK_ROLE_COMBO_BOX;
    case AccessRole::ListItem:
      return ATK_ROLE_LIST_ITEM;
    case AccessRole::Entry:
      return ATK_ROLE_ENTRY;
    case AccessRole::PasswordEntry:
      return ATK_ROLE_PASSWORD_TEXT;
    case AccessRole::ProgressBar:
      return ATK_ROLE_PROGRESS_BAR;
    case AccessRole::Link:
      return ATK_ROLE_LINK;
    case AccessRole::Document:
      return ATK_ROLE_DOCUMENT_TEXT;
  }
  return ATK_ROLE_UNKNOWN;
}

// The ATK states for a state, in the order they are compared.
struct StateBit {
  AtkStateType type;
  bool (*get)(const uikit::AccessState&);
};
// Serves both controlStates(), which reports the whole set, and changed(), which signals
// differences, so a state added here is covered in both. `enabled` feeds two ATK states: disabling
// a button sends two signals, ENABLED off and SENSITIVE off.
const StateBit kStateBits[] = {
    {ATK_STATE_VISIBLE, [](const uikit::AccessState& s) { return s.visible; }},
    {ATK_STATE_SHOWING, [](const uikit::AccessState& s) { return s.showing; }},
    {ATK_STATE_ENABLED, [](const uikit::AccessState& s) { return s.enabled; }},
    {ATK_STATE_SENSITIVE, [](const uikit::AccessState& s) { return s.enabled; }},
    {ATK_STATE_FOCUSABLE, [](const uikit::AccessState& s) { return s.focusable; }},
    {ATK_STATE_FOCUSED, [](const uikit::AccessState& s) { return s.focused; }},
    {ATK_STATE_CHECKABLE, [](const uikit::AccessState& s) { return s.checkable; }},
    {ATK_STATE_CHECKED, [](const uikit::AccessState& s) { return s.checked; }},
    {ATK_STATE_SELECTABLE, [](const uikit::AccessState& s) { return s.selectable; }},
    {ATK_STATE_SELECTED, [](const uikit::AccessState& s) { return s.selected; }},
    {ATK_STATE_EDITABLE, [](const uikit::AccessState& s) { return s.editable; }},
    {ATK_STATE_EXPANDABLE, [](const uikit::AccessState& s) { return s.expandable; }},
    {ATK_STATE_EXPANDED, [](const uikit::AccessState& s) { return s.expanded; }},
    {ATK_STATE_BUSY, [](const uikit::AccessState& s) { return s.busy; }},
    {ATK_STATE_MULTI_LINE, [](const uikit::AccessState& s) { return s.multiLine; }},
    {ATK_STATE_READ_ONLY, [](const uikit::AccessState& s) { return s.readOnly; }},
};

// What readers ask about is as laid out now: a resize or a new page may not
// have been painted yet.
AccessDescription describeNow(QmKitControlAccessible* self) {
  // Uses `access` and `control` unchecked, so callers first make sure the control is still there;
  // both pointers are cleared together.
  self->access->core().layoutIfNeeded();
  return Accessibility::describe(*self->control);
}

// ---- the window's accessible: the tree's root is its only child ----

gint windowChildren(AtkObject* obj) {
  // Asking for the count already makes the root's object and, through rootObject(), marks that a
  // reader is present.
  GtkHostAccess* access = accessOfWindow(obj);
  return access && access->rootObject() ? 1 : 0;
}

AtkObject* windowChild(AtkObject* obj, gint i) {
  GtkHostAccess* access = accessOfWindow(obj);
  AtkObject* root = access && i == 0 ? access->rootObject() : nullptr;
  // ref_child hands the caller a reference of its own, while rootObject() lends the one kept in
  // objects_.
  return root ? ATK_OBJECT(g_object_ref(root)) : nullptr;
}

// ---- a control's accessible ----

const gchar* controlName(AtkObject* obj) {
  // ATK expects a string that the caller does not free. The description's own string dies at the
  // end of the statement, so a copy is kept in the object and stays valid until the name is asked
  // for again.
  QmKitControlAccessible* self = controlOf(obj);
  if (!self->control) return nullptr;
  g_free(self->name);
  self->name = g_strdup(describeNow(self).name.c_str());
  return self->name;
}

const gchar* controlDescription(AtkObject* obj) {
  QmKitControlAccessible* self = controlOf(obj);
  if (!self->control) return nullptr;
  g_free(self->description);
  self->description = g_strdup(describeNow(self).description.c_str());
  return self->description;
}

// A control named by another (a check box by its text) says so.
AtkRelationSet* controlRelations(AtkObject* obj) {
  QmKitControlAccessible* self = controlOf(obj);
  // The caller gets a set it owns in every case, an empty one when the control is gone or has no
  // label.
  AtkRelationSet* set = atk_relation_set_new();
  if (!self->control) return set;
  const AccessDescription d = describeNow(self);
  if (d.labelledBy) {
    // The label may not have been met by a reader yet; objectFor() then makes its object now.
    AtkObject* label = self->access->objectFor(const_cast<Control&>(*d.labelledBy));
    atk_relation_set_add_relation_by_type(set, ATK_RELATION_LABELLED_BY, label);
  }
  return set;
}

AtkRole controlRole(AtkObject* obj) {
  QmKitControlAccessible* self = controlOf(obj);
  return self->control ? atkRole(describeNow(self).role) : ATK_ROLE_UNKNOWN;
}

AtkStateSet* controlStates(AtkObject* obj) {
  QmKitControlAccessible* self = controlOf(obj);
  AtkStateSet* set = atk_state_set_new();
  if (!self->control) {
    // A reader may still hold the object after its control is gone. DEFUNCT is then the sole
    // state, which tells it to drop the object.
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  const AccessDescription d = describeNow(self);
  for (const StateBit& bit : kStateBits) {
    if (bit.get(d.state)) atk_state_set_add_state(set, bit.type);
  }
  // This state follows from the role and is not in kStateBits, so changed() sends no signal for
  // it.
  if (d.role == AccessRole::Entry || d.role == AccessRole::PasswordEntry) {
    atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
  }
  return set;
}

gint controlChildren(AtkObject* obj) {
  QmKitControlAccessible* self = controlOf(obj);
  return self->control ? static_cast<gint>(Accessibility::children(*self->control).size()) : 0;
}

AtkObject* controlChild(AtkObject* obj, gint i) {
  QmKitControlAccessible* self = controlOf(obj);
  if (!self->control || i < 0) return nullptr;
  const auto children = Accessibility::children(*self->control);
  // The list is built anew for each question, so a count the reader obtained earlier may no longer
  // hold and the index has to be checked again.
  if (static_cast<std::size_t>(i) >= children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(self->access->objectFor(*children[static_cast<std::size_t>(i)])));
}

gint controlIndex(AtkObject* obj) {
  QmKitControlAccessible* self = controlOf(obj);
  if (!self->control) return -1;
  // The root has no parent control; 0 is its place as the one child that windowChild() offers.
  return self->control->parent() ? Accessibility::indexInParent(*self->control) : 0;
}

void controlFinalize(GObject* obj) {
  g_free(controlOf(obj)->name);
  g_free(controlOf(obj)->description);
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(obj)))->finalize(obj);
}

// AtkComponent: where the control is (readers show it, magnifiers follow it).
void controlExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  QmKitControlAccessible* self = controlOf(component);
  *x = *y = *width = *height = 0;
  if (!self->control) return;
  self->access->core().layoutIfNeeded();
  // Window pixels to the screen's: the window's zoom, then its place.
  const double zoom = self->access->zoom();
  auto scaled = [zoom](const uikit::Rect& r) {
    // Rounds outwards so the box covers pixels the control only partly fills. With a zoom of 1.5,
    // a left edge of 3 becomes 4 (from 4.5) and a right edge of 10 becomes 15, a width of 11.
    return uikit::Rect{static_cast<int>(std::floor(r.left * zoom)), static_cast<int>(std::floor(r.top * zoom)),
                       static_cast<int>(std::ceil(r.right * zoom)), static_cast<int>(std::ceil(r.bottom * zoom))};
  };
  uikit::Rect rc = scaled(Accessibility::extents(*self->control));
  if (coords == ATK_XY_SCREEN) {
    // The origin is added after the zoom and is not scaled itself. A window without a GdkWindow
    // has no place on the screen, and the answer stays relative to the window.
    if (GdkWindow* w = gtk_widget_get_window(self->access->window())) {
      int ox = 0, oy = 0;
      gdk_window_get_origin(w, &ox, &oy);
      rc = uikit::Rect{rc.left + ox, rc.top + oy, rc.right + ox, rc.bottom + oy};
    }
  } else if (coords == ATK_XY_PARENT && self->control->parent()) {
    // The parent is scaled and rounded before subtracting, so that parent and child offsets add up
    // to the same whole pixels as the window coordinates. At zoom 1.5, a child at 3 in a parent at
    // 1 gives 4 - 1 = 3. The root has no parent and keeps its window coordinates.
    const uikit::Rect p = scaled(Accessibility::extents(*self->control->parent()));
    rc = uikit::Rect{rc.left - p.left, rc.top - p.top, rc.right - p.left, rc.bottom - p.top};
  }
  *x = rc.left;
  *y = rc.top;
  *width = rc.width();
  *height = rc.height();
}

gboolean controlGrabFocus(AtkComponent* component) {
  QmKitControlAccessible* self = controlOf(component);
  // A window that takes no input, for instance while a modal box is open over it, must not have
  // its focus moved by a reader either.
  if (!self->control || !self->access->inputEnabled()) return FALSE;
  self->access->core().layoutIfNeeded();
  if (!self->control->focusable()) return FALSE;
  self->access->core().setFocus(self->control);
  return TRUE;
}

void componentInit(AtkComponentIface* iface) {
  iface->get_extents = controlExtents;
  iface->grab_focus = controlGrabFocus;
}

// AtkAction: press, toggle or select, as a click would.
gint actionCount(AtkAction* action) {
  QmKitControlAccessible* self = controlOf(action);
  return self->control ? static_cast<gint>(Accessibility::describe(*self->control).actions.size()) : 0;
}

// Turns a reader's index into an action. `out` is written only when the result is true: with one
// action, index 0 succeeds, while 1 and -1 fail.
bool actionAt(QmKitControlAccessible* self, gint i, AccessAction& out) {
  if (!self->control || i < 0) return false;
  const auto actions = Accessibility::describe(*self->control).actions;
  if (static_cast<std::size_t>(i) >= actions.size()) return false;
  out = actions[static_cast<std::size_t>(i)];
  return true;
}

const gchar* actionName(AtkAction* action, gint i) {
  AccessAction a;
  return actionAt(controlOf(action), i, a) ? Accessibility::actionName(a) : nullptr;
}

// One accepted request on its way from actionDo() to runAction(), which releases the reference and
// deletes it.
struct PendingAction {
  AtkObject* object;  // a reference: the control may go before the loop comes back
  AccessAction action;
};

gboolean runAction(gpointer data) {
  auto* pending = static_cast<PendingAction*>(data);
  QmKitControlAccessible* self = controlOf(pending->object);
  // Checked again because the control may have gone, or the window been disabled, since actionDo()
  // accepted the request. `self` is not read after perform(), which may remove the control; the
  // reference held here keeps the object alive until the next line.
  if (self->control && self->access->inputEnabled()) Accessibility::perform(*self->control, pending->action);
  g_object_unref(pending->object);
  delete pending;
  return G_SOURCE_REMOVE;
}

gboolean actionDo(AtkAction* action, gint i) {
  QmKitControlAccessible* self = controlOf(action);
  AccessAction a;
  // The order matters: actionAt() fails for a control that is gone, so `access` is not touched
  // when it is null.
  if (!actionAt(self, i, a) || !self->access->inputEnabled()) return FALSE;
  const AccessDescription d = describeNow(self);
  // An item of a closed list may be chosen, as the arrow keys choose one.
  const bool reachable = d.state.showing || (a == AccessAction::Select && d.state.visible);
  if (!d.state.enabled || !reachable) return FALSE;
  // The reader waits for this answer; the click's work (which may open a
  // modal box and run a loop of its own) comes after it.
  g_idle_add(runAction, new PendingAction{ATK_OBJECT(g_object_ref(action)), a});
  // TRUE means that the action was accepted, not that it has been carried out.
  return TRUE;
}

void actionInit(AtkActionIface* iface) {
  iface->get_n_actions = actionCount;
  iface->get_name = actionName;
  iface->do_action = actionDo;
}

// AtkText: the words of a label, the content of an edit (dots for a password).
std::string textOf(QmKitControlAccessible* self) {
  return self->control ? Accessibility::textContent(*self->control) : std::string();
}

gchar* textRange(AtkText* text, gint start, gint end) {
  // ATK counts characters, not bytes, and a negative end means the end of the text. In "héllo" (5
  // characters, 6 bytes) the range 3 to -1 becomes 3 to 5 and gives "lo"; the range 7 to 2
  // collapses to 2 to 2 and gives an empty string. The caller frees the result.
  const std::string s = textOf(controlOf(text));
  const glong count = g_utf8_strlen(s.c_str(), -1);
  if (end < 0 || end > count) end = static_cast<gint>(count);
  if (start < 0) start = 0;
  if (start > end) start = end;
  return g_utf8_substring(s.c_str(), start, end);
}

gint textCount(AtkText* text) {
  return static_cast<gint>(g_utf8_strlen(textOf(controlOf(text)).c_str(), -1));
}

gint textCaret(AtkText* text) {
  QmKitControlAccessible* self = controlOf(text);
  auto* edit = self->control ? dynamic_cast<uikit::Edit*>(self->control) : nullptr;
  if (!edit) return 0;
  // The edit keeps its caret as a byte offset and ATK wants characters, so the characters before
  // it are counted. In "héllo", byte 3 lies after "hé" and becomes 2.
  return static_cast<gint>(g_utf8_strlen(edit->text().c_str(), static_cast<gssize>(edit->caret())));
}

gunichar textCharAt(AtkText* text, gint offset) {
  const std::string s = textOf(controlOf(text));
  // The offset must be checked first, since g_utf8_offset_to_pointer() does no bounds check and
  // would walk past the end of the string.
  if (offset < 0 || offset >= g_utf8_strlen(s.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}

// A single line: a character at a time, or the whole text for anything larger.
gchar* textStringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const gint count = textCount(text);
  if (granularity == ATK_TEXT_GRANULARITY_CHAR && offset >= 0 && offset < count) {
    *start = offset;
    *end = offset + 1;
  } else {
    *start = 0;
    *end = count;
  }
  return textRange(text, *start, *end);
}

// AtkValue: where a progress bar stands.
uikit::AccessValue valueOf(AtkValue* value) {
  QmKitControlAccessible* self = controlOf(value);
  uikit::AccessValue v;
  // For a control that is gone, or one without a value, `v` goes back as AccessValue initialises
  // it.
  if (self->control) Accessibility::value(*self->control, v);
  return v;
}

void valueAndText(AtkValue* value, gdouble* current, gchar** text) {
  const uikit::AccessValue v = valueOf(value);
  if (current) *current = v.current;
  // No wording is offered, so the number has to speak for itself. Both out pointers may be null.
  if (text) *text = nullptr;
}

AtkRange* valueRange(AtkValue* value) {
  const uikit::AccessValue v = valueOf(value);
  return atk_range_new(v.minimum, v.maximum, nullptr);
}

void valueGValue(AtkValue* value, GValue* out, double uikit::AccessValue::*field) {
  // g_value_init() requires a GValue filled with zeros, and the caller's may be uninitialised.
  memset(out, 0, sizeof *out);
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, valueOf(value).*field);
}

void valueInit(AtkValueIface* iface) {
  iface->get_value_and_text = valueAndText;
  iface->get_range = valueRange;
  // Readers of the older interface ask these.
  iface->get_current_value = [](AtkValue* v, GValue* out) { valueGValue(v, out, &uikit::AccessValue::current); };
  iface->get_minimum_value = [](AtkValue* v, GValue* out) { valueGValue(v, out, &uikit::AccessValue::minimum); };
  iface->get_maximum_value = [](AtkValue* v, GValue* out) { valueGValue(v, out, &uikit::AccessValue::maximum); };
}

void textInit(AtkTextIface* iface) {
  iface->get_text = textRange;
  iface->get_character_count = textCount;
  iface->get_caret_offset = textCaret;
  iface->get_character_at_offset = textCharAt;
  iface->get_string_at_offset = textStringAt;
}

}  // namespace

extern "C" {

// The macros generate the get_type functions declared above and expect the class_init and init
// functions below under exactly these names. The value type derives from the control type, so it
// inherits the component, action and text interfaces and adds AtkValue.
G_DEFINE_TYPE(QmKitWindow, qm_kit_window, GTK_TYPE_WINDOW)
G_DEFINE_TYPE(QmKitWindowAccessible, qm_kit_window_accessible, GTK_TYPE_WINDOW_ACCESSIBLE)
G_DEFINE_TYPE_WITH_CODE(QmKitControlAccessible, qm_kit_control_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, componentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, actionInit)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, textInit))
G_DEFINE_TYPE_WITH_CODE(QmKitValueAccessible, qm_kit_value_accessible, qm_kit_control_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, valueInit))

static void qm_kit_window_class_init(QmKitWindowClass* klass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), qm_kit_window_accessible_get_type());
}
static void qm_kit_window_init(QmKitWindow*) {}

static void qm_kit_window_accessible_class_init(QmKitWindowAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  // Replaces GTK's own answer, the child widgets of the window, with the tree of the kit's
  // controls.
  atk->get_n_children = windowChildren;
  atk->ref_child = windowChild;
}
static void qm_kit_window_accessible_init(QmKitWindowAccessible*) {}

static void qm_kit_control_accessible_class_init(QmKitControlAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = controlName;
  atk->get_description = controlDescription;
  atk->ref_relation_set = controlRelations;
  atk->get_role = controlRole;
  atk->ref_state_set = controlStates;
  atk->get_n_children = controlChildren;
  atk->ref_child = controlChild;
  atk->get_index_in_parent = controlIndex;
  G_OBJECT_CLASS(klass)->finalize = controlFinalize;
}
static void qm_kit_control_accessible_init(QmKitControlAccessible*) {}

static void qm_kit_value_accessible_class_init(QmKitValueAccessibleClass*) {}
static void qm_kit_value_accessible_init(QmKitValueAccessible*) {}

}  // extern "C"

namespace uikit {

GtkWidget* GtkHostAccess::newWindow() {
  // gtk_window_new() would make a plain GtkWindow with GTK's own accessible, so the subclass is
  // created by type. GTK owns a top-level window, which ends with gtk_widget_destroy().
  return GTK_WIDGET(g_object_new(qm_kit_window_get_type(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
}

// Keeps no reference to the window and none of its own to the core. The destructor uses both, so
// both must outlive this object.
GtkHostAccess::GtkHostAccess(GtkWidget* window, WindowCore& core, std::function<bool()> inputEnabled)
    : window_(window), core_(core), inputEnabled_(std::move(inputEnabled)) {
  g_object_set_data(G_OBJECT(window_), kAccessKey, this);
  core_.onAccessChange = [this](Control& c, AccessChange change) { changed(c, change); };
  core_.onLaidOut = [this] { queueRefresh(); };
}

GtkHostAccess::~GtkHostAccess() {
  // The idle source holds a bare pointer to this object and would run after its end.
  if (refreshIdle_) g_source_remove(refreshIdle_);
  core_.onAccessChange = nullptr;
  core_.onLaidOut = nullptr;
  g_object_set_data(G_OBJECT(window_), kAccessKey, nullptr);
  for (auto& [control, object] : objects_) {
    QmKitControlAccessible* self = controlOf(object);
    // Cleared before the signal, because a reader may question the object while handling it and
    // must find it defunct already. Dropping the reference afterwards frees the object unless a
    // reader still holds it.
    self->control = nullptr;
    self->access = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
  }
}

void GtkHostAccess::setFrameInfo(const std::string& name, const std::string& description, bool alert) {
  AtkObject* frame = gtk_widget_get_accessible(window_);
  // An empty name leaves the accessible's name as it is, normally the window's title. The
  // description is set even when empty, and the role is changed only for an alert.
  if (!name.empty()) atk_object_set_name(frame, name.c_str());
  atk_object_set_description(frame, description.c_str());
  if (alert) atk_object_set_role(frame, ATK_ROLE_ALERT);
}

AtkObject* GtkHostAccess::rootObject() {
  // Remembers that a reader has looked at the tree. changed() then makes objects for newly focused
  // controls; without a reader that work is spared.
  asked_ = true;
  Control* root = core_.root();
  return root ? objectFor(*root) : nullptr;
}

AtkObject* GtkHostAccess::objectFor(Control& c) {
  if (auto it = objects_.find(&c); it != objects_.end()) return it->second;
  // Works upwards first, so a parent's object exists before its child's. For a button in a panel
  // in the root, a first request makes the root, the panel and then the button. The returned
  // pointer is lent: objects_ owns the reference, and callers that pass it on as their own add
  // one.
  AtkObject* parent = c.parent() ? objectFor(*c.parent()) : gtk_widget_get_accessible(window_);
  // The GObject type is fixed at creation, so the role at this moment decides whether the object
  // offers AtkValue.
  const bool hasValue = Accessibility::describe(c).role == AccessRole::ProgressBar;
  auto* object = ATK_OBJECT(
      g_object_new(hasValue ? qm_kit_value_accessible_get_type() : qm_kit_control_accessible_get_type(), nullptr));
  QmKitControlAccessible* self = controlOf(object);
  self->control = &c;
  self->access = this;
  // Starts from the present state and length. With the zeros of a new object, the first change
  // would signal every state already set as if it were new.
  self->reported = Accessibility::describe(c).state;
  self->textLength = static_cast<gint>(g_utf8_strlen(Accessibility::textContent(c).c_str(), -1));
  atk_object_set_parent(object, parent);
  objects_.emplace(&c, object);
  return object;
}

void GtkHostAccess::queueRefresh() {
  // Several layouts in a row lead to one refresh, and none is queued while no control has an
  // object.
  if (refreshIdle_ || objects_.empty()) return;
  refreshIdle_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, onRefreshIdle, this, nullptr);
}

gboolean GtkHostAccess::onRefreshIdle(gpointer p) {
  auto* self = static_cast<GtkHostAccess*>(p);
  // Cleared before the work, since a layout during refresh() may queue the next one, and the
  // destructor must not remove a source that is already ending.
  self->refreshIdle_ = 0;
  self->refresh();
  return G_SOURCE_REMOVE;
}

void GtkHostAccess::refresh() {
  core_.layoutIfNeeded();
  // Copied first: a reader's answer may make more objects meanwhile.
  std::vector<Control*> controls;
  controls.reserve(objects_.size());
  for (auto& [control, object] : objects_) controls.push_back(const_cast<Control*>(control));
  // changed() looks each address up again. A control removed by an earlier step of this loop is no
  // longer in objects_, and the call returns without reading it.
  for (Control* c : controls) changed(*c, AccessChange::State);
}

// Carries each change of a control to readers. Removal, text, description and value have their own
// signals and return early; what remains, state and focus, is settled by comparing states.
void GtkHostAccess::changed(Control& c, AccessChange change) {
  auto it = objects_.find(&c);
  if (change == AccessChange::Removed) {
    if (it == objects_.end()) return;
    AtkObject* object = it->second;
    // Taken out of the map before the signal, so that nothing a reader asks meanwhile can find the
    // entry of a control that is going.
    objects_.erase(it);
    QmKitControlAccessible* self = controlOf(object);
    self->control = nullptr;
    self->access = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
    return;
  }
  // A reader that follows the focus must hear of a control it has not met yet.
  if (it == objects_.end() && change == AccessChange::Focus && asked_ && c.hasFocus()) {
    objectFor(c);
    it = objects_.find(&c);
    // objectFor() has just recorded the control as focused, so the comparison below would find no
    // difference. Setting it back makes the step from false to true visible, and FOCUSED is
    // signalled.
    controlOf(it->second)->reported.focused = false;
  }
  // No reader has met this control, so there is nothing to correct; its object will start from the
  // state of that time.
  if (it == objects_.end()) return;
  AtkObject* object = it->second;
  QmKitControlAccessible* self = controlOf(object);
  if (change == AccessChange::Text) {
    const std::string text = Accessibility::textContent(c);
    const gint length = static_cast<gint>(g_utf8_strlen(text.c_str(), -1));
    const AccessRole role = Accessibility::describe(c).role;
    // The old text is already gone from the control, so its remembered length describes the
    // removal. Typing "d" after "abc" sends a delete of 0 to 3 and an insert of 0 to 4; filling an
    // empty edit sends the insert alone.
    if (role == AccessRole::Entry || role == AccessRole::PasswordEntry) {
      // Readers say what was typed or removed: the old text goes, the new comes.
      if (self->textLength > 0) g_signal_emit_by_name(object, "text-changed::delete", 0, self->textLength);
      if (length > 0) g_signal_emit_by_name(object, "text-changed::insert", 0, length);
    }
    self->textLength = length;
    g_object_notify(G_OBJECT(object), "accessible-name");
    return;
  }
  if (change == AccessChange::Description) {
    g_object_notify(G_OBJECT(object), "accessible-description");
    return;
  }
  if (change == AccessChange::Value) {
    AccessValue v;
    // The signal belongs to AtkValue, which objectFor() gives to progress bars alone. The property
    // notification after it serves readers of the older interface.
    if (Accessibility::value(c, v)) g_signal_emit_by_name(object, "value-changed", v.current, nullptr);
    g_object_notify(G_OBJECT(object), "accessible-value");
    return;
  }
  const AccessState now = Accessibility::describe(c).state;
  // The new state is stored before any signal goes out, so a change reported again from within a
  // signal handler is compared with it and not announced twice.
  const AccessState before = std::exchange(self->reported, now);
  for (const StateBit& bit : kStateBits) {
    if (bit.get(now) != bit.get(before)) atk_object_notify_state_change(object, bit.type, bit.get(now));
  }
}

}  // namespace uikit
