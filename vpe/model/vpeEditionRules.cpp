/*
 * Decides which menu folds a context shows, builds the launch record of a menu entry, checks it
 * and places the floating pane. A record starts from defaults that the entry's attributes may
 * override, so CheckLaunch has to judge the finished record and not the defaults. The functions
 * keep no state between calls.
 */
#include "vpeEditionRules.h"

#include <wx/arrstr.h>
#include <wx/xml/xml.h>

#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"

namespace vpeEditionRules
{
bool ContextAccepts(const wxString& contextList, const wxString& context)
{
    if (contextList.empty())
        return true;
    wxArrayString pieces;
    advString::Split(pieces, contextList, ',', advString::TRIM_BOTH);
    // A piece matches as a case-sensitive prefix: the list "sales, stock" accepts the context
    // "stock_in" but not "Stock".
    for (const wxString& piece : pieces)
        if (context.StartsWith(piece))
            return true;
    return false;
}

Record LaunchRecord(const wxString& menuFile, const wxXmlNode* entry)
{
    Record record{{"xml", menuFile}, {"report_name", kReportName}, {"report_attr", kReportAttr}};
    if (!entry)
        return record;
    for (const wxXmlAttribute* attribute = entry->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        bool replaced = false;
        // The search also covers pairs appended earlier, so a key stays unique and Value, which
        // stops at the first match, finds the latest value.
        for (auto& [key, value] : record)
            if (key == attribute->GetName())
            {
                value = attribute->GetValue();
                replaced = true;
                break;
            }
        if (!replaced)
            record.emplace_back(attribute->GetName(), attribute->GetValue());
    }
    return record;
}

wxString Value(const Record& record, const wxString& key)
{
    for (const auto& [name, value] : record)
        if (name == key)
            return value;
    return wxString();
}

namespace
{
bool IsElementPath(const wxString& path)
{
    if (path.empty())
        return false;
    wxArrayString steps;
    advString::Split(steps, path, '/');
    // Tested on the path itself, so the refusal of a closing slash does not depend on how Split
    // treats an empty last piece.
    if (path.EndsWith("/"))
        return false;
    for (const wxString& step : steps)
        if (!advXmlDocument::IsXmlName(step))
            return false;
    return true;
}
} // namespace

// The first failed check gives the message. A missing report name reads as empty and is refused
// like a malformed one.
wxString CheckLaunch(const Record& record, bool checkFile)
{
    wxString resolved;
    const wxString xml = Value(record, "xml");
    if (checkFile && !advTools::ResolveEditionFile(xml, resolved))
        return wxString::FromUTF8("Edition refusée : le fichier \"") + xml +
               wxString::FromUTF8("\" n'est pas dans le dossier \"./edition/\"");
    const wxString name = Value(record, "report_name");
    if (!IsElementPath(name))
        return wxString::FromUTF8("Edition refusée : chemin de rapport invalide \"") + name + "\"";
    const wxString attr = Value(record, "report_attr");
    if (!advXmlDocument::IsXmlName(attr))
        return wxString::FromUTF8("Edition refusée : attribut de rapport invalide \"") + attr + "\"";
    return wxString();
}

wxRect FloatingPaneRect(const wxSize& display)
{
    // Multiplying first matters, as 9 / 10 alone is 0 in integers. A 1920 x 1080 display gives
    // height 972 at x 560, y 54; one narrower than the pane gives a negative x.
    const int height = display.y * 9 / 10;
    return wxRect((display.x - kPaneWidth) / 2, (display.y - height) / 2, kPaneWidth, height);
}
} // namespace vpeEditionRules
