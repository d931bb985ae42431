// What the edition panel decides without a window: which folds of an edition
// menu file a context list shows, the launch record an entry gives (the menu
// file, the report path and key attribute, then every attribute of the entry,
// which may replace those three), the checks a record passes before it is
// handed to the application (the menu file inside the edition folder, the
// report path and attribute plain XML names), and the place of the panel's
// floating pane on a display. The panel (vpe_wnd) builds its trees and tool
// bar around these.
#pragma once

#include <utility>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxXmlNode;

namespace vpeEditionRules
{
// Default report path and key attribute of a launch record.
inline constexpr const char* kReportName = "edition/report";
inline constexpr const char* kReportAttr = "id";

// True when the list is empty, or when the fold's context begins with one of
// the list's pieces (cut at commas, each trimmed on both sides).
bool ContextAccepts(const wxString& contextList, const wxString& context);

using Record = std::vector<std::pair<wxString, wxString>>;
// "xml" (the menu file), "report_name", "report_attr", then the entry's
// attributes in document order; an attribute named like one of the first
// three replaces its value in place.
Record LaunchRecord(const wxString& menuFile, const wxXmlNode* entry);
// The value of a key of the record (empty when absent).
wxString Value(const Record& record, const wxString& key);
// Empty when the record may be launched; otherwise the message that refuses
// it: "xml" outside the data folder's edition folder (checked with
// `checkFile`: the entry named the file), "report_name" not a path of XML
// names, "report_attr" not an XML name.
wxString CheckLaunch(const Record& record, bool checkFile = true);

// Width of the floating pane and its height ratio of the display (9/10).
inline constexpr int kPaneWidth = 800;
// The floating pane's rectangle on a display of that size: 800 wide, 9/10 of
// the height, centred (integer division).
wxRect FloatingPaneRect(const wxSize& display);
} // namespace vpeEditionRules
