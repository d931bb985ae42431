// The configuration dialog's rules without window: which setting each
// property name stands for (one table: the settings node and attribute, the
// form of the stored value, the link to restart, the properties its
// activation enables), the value a property's full-value text becomes, the
// checks made before anything is stored (ports 1-65535, margins not
// negative), the values the network, printing and lessons pages show from
// the settings document (read without creating anything), and the week-table
// scenarios of the lessons web service, counted among the "scenario"
// elements only (the reader of the scenarios counts them so).
//
// The dialog (appgui) binds the grid's events, asks FindRow, stores through
// the settings document or the application, and restarts the marked links
// when it closes.
#pragma once

#include <vector>

#include <wx/string.h>

class advXmlDocument;
class wxXmlNode;

namespace myConfigRules
{
// What a changed property acts on.
enum class Target
{
    None,             // no row: nothing is stored (consistency check)
    LessonsMode,      // "main/database_qrx" "name": "qrx_Zelk" or "qrx_std"
    LessonsAttribute, // "main/database_qrx/qrx_Zelk", the row's attribute
    Scenario,         // the row's attribute of scenario N
    School,           // the school's name, code or signature (database)
    Season,           // the active season
    Trace,            // option "trace" and the running trace level
    DisplayGesture,   // the touch flag
    DisplayClass,     // the display class (index of the choice)
    Admin,            // the administrator code typed: administrator mode
    AdminCode,        // a new administrator code (administrator mode only)
    CipherPassword,   // the database profile's password protection flag
    Setting           // the row's section and attribute of the settings
};

// How the stored text is made from the property's value.
enum class Form
{
    Text,        // the value text as it is ("1" / "false" for check boxes)
    ChoiceIndex, // the index of the selected choice as decimal text
    Lower,       // the choice's label in lower case ("A3" -> "a3")
    Orientation  // "portrait" for "Portrait", "landscape" otherwise
};

// The links restarted when the dialog closes.
enum Restart
{
    RESTART_NONE = 0,
    RESTART_WEBSOCKET_SERVER = 1,
    RESTART_WEBSOCKET_CLIENT = 2,
    RESTART_NOTIFICATION_SERVER = 4,
    RESTART_NOTIFICATION_CLIENT = 8
};

// What the value must be before it is stored.
enum class Check
{
    None,
    Port,  // 1 to 65535
    Margin // 0 or more
};

struct Row
{
    Target target = Target::None;
    wxString section;   // below "main/" (Setting), or the lessons node's attribute
    wxString attribute; // the attribute written
    Form form = Form::Text;
    Check check = Check::None;
    int restart = RESTART_NONE;
    // The properties the row's activation enables ("1") or disables.
    std::vector<wxString> group;
    // Scenario rows: the number read after the prefix (0 when none).
    int scenario = 0;
};

// The row of the property name: exact names compare whole and with case,
// the scenario rows by their prefix. Target::None for any other name.
Row FindRow(const wxString& name);

// A check box's full value "true" (any case) becomes "1"; every other text
// is kept ("false" stays "false").
wxString ValueText(const wxString& fullValue, bool isBoolean);
// The stored text of a row from the value text, the choice's index and
// its label.
wxString StoredValue(const Row& row, const wxString& valueText, int choiceIndex);
// Whether the value may be stored (Check::None always).
bool IsAccepted(const Row& row, const wxString& valueText);
// The text shown again when a value is refused: the stored one, else the
// page's default.
wxString ShownAfterRefusal(advXmlDocument& settings, const Row& row);

// The leading decimal digits of a text as an int (0 when none).
int LeadingInt(const wxString& text);

// ---- The network page ----
struct NetworkLink
{
    const char* node;  // "websocket" ...
    const char* label; // "Serveur WebSocket" ...
    int defaultPort;
    bool hasFilter;
};
// The four links, in the page's order.
const std::vector<NetworkLink>& NetworkLinks();
struct NetworkValues
{
    bool active = false;
    wxString host;
    int port = 0;
    int filter = 0;
};
NetworkValues ReadNetwork(advXmlDocument& settings, const NetworkLink& link);

// ---- The printing page ----
struct PrintingValues
{
    // left, right, top, bottom in tenths of a millimetre.
    int first[4] = {80, 80, 150, 150};
    int next[4] = {80, 80, 150, 150};
    int paper = 4;       // 1 (A1) to 6 (A6); 0 when the text names none
    int orientation = 0; // 0 portrait, 1 landscape
};
// The defaults are those printing applies to absent attributes.
PrintingValues ReadPrinting(advXmlDocument& settings);
// The default shown for an absent margin attribute ("left", "right",
// "top", "bottom").
int DefaultMargin(const wxString& attribute);

// ---- The lessons web service ----
constexpr int kScenarioCount = 15;
// "main/database_qrx" (web false) or its child "qrx_Zelk" (web true),
// found without creating them.
wxXmlNode* LessonsNode(advXmlDocument& settings, bool web);
// "main/database_qrx" "name" is exactly "qrx_Zelk".
bool IsLessonsWebService(advXmlDocument& settings);
// The N-th "scenario" element of "main/database_qrx/qrx_Zelk" (N below 1
// counts as 1); other elements are passed over. With `create`, missing
// scenarios are appended. Null when the node is missing (consistency
// check) or, without creation, when there are fewer scenarios.
wxXmlNode* ScenarioNode(advXmlDocument& settings, int number, bool create);
// The end-point choices: the shared address, and the school's own when the
// school's code is three digits ("main/database_qrx" "service_host" and
// "service_domain"; none when not configured).
std::vector<wxString> EndpointChoices(advXmlDocument& settings, const wxString& schoolCode);
// The end-point help: shared and school address with "xxx" for the code.
wxString EndpointHelp(advXmlDocument& settings);
} // namespace myConfigRules
