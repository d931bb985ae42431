// The resource pictures' stems and the theme names standing for them.
#include "advIconTheme.h"

#include <algorithm>
#include <map>

namespace
{
// "<prefix><n>x<n>_<stem>.png": the edge and the stem.
bool Split(const wxString& picture, int& size, wxString& stem)
{
    // Traced on "vpe16x16_Page_First.png": the extension goes, then "vpe", leaving
    // "16x16_Page_First" with the cross at 2 and the underscore at 5. That gives "16" twice, the
    // edge 16 and the stem "page_first".
    wxString rest = picture;
    // The extension and the prefix are tested on lowered copies, so their case does not matter,
    // but the cross must be a small "x".
    if (!rest.Lower().EndsWith(".png"))
        return false;
    rest.RemoveLast(4);
    if (rest.Lower().StartsWith("vpe"))
        rest.Remove(0, 3);
    const int cross = rest.Find('x');
    const int under = rest.Find('_');
    // Find returns -1 when nothing is found, so the first test covers both a missing cross and an
    // empty width. The second rejects a missing underscore, one before the cross, and an empty
    // height as in "16x_add".
    if (cross <= 0 || under <= cross + 1)
        return false;
    const wxString width = rest.Left(cross);
    const wxString height = rest.Mid(cross + 1, under - cross - 1);
    unsigned long edge = 0;
    // The two texts must be equal, so "16x24" and "16x016" both fail. The digit test comes before
    // ToULong because that would also accept a sign or leading blanks. The range 1 to 256 keeps
    // the cast to int lossless.
    if (width != height || !std::all_of(width.begin(), width.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; }) ||
        !width.ToULong(&edge) || edge == 0 || edge > 256)
        return false;
    size = static_cast<int>(edge);
    // Only the first underscore separates, so "16x16_zoom_fit_inc.png" keeps "zoom_fit_inc" whole.
    // Lowering the stem matches it to the lower-case keys of Names.
    stem = rest.Mid(under + 1).Lower();
    // "16x16_.png" fails here although the size is already written, so the outputs count only when
    // the result is true.
    return !stem.empty();
}

const std::map<wxString, wxString>& Names()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new key must be in lower case, or no stem will ever match it.
    static const std::map<wxString, wxString> names = {
        {"about", "help-about"},
        {"add", "list-add"},
        {"list_add", "list-add"},
        {"list_remove", "list-remove"},
        {"remove", "list-remove"},
        {"calc", "accessories-calculator"},
        {"compute", "accessories-calculator"},
        {"calend", "x-office-calendar"},
        {"calendar", "x-office-calendar"},
        {"clear", "edit-clear"},
        {"close", "window-close"},
        {"exit", "application-exit"},
        {"quit", "application-exit"},
        {"copy", "edit-copy"},
        {"paste", "edit-paste"},
        {"delete", "edit-delete"},
        {"download", "folder-download"},
        {"edit", "accessories-text-editor"},
        {"find", "edit-find"},
        {"search", "edit-find"},
        {"font", "preferences-desktop-font"},
        {"help", "help-browser"},
        {"info", "dialog-information"},
        {"information", "dialog-information"},
        {"message", "dialog-information"},
        {"warning", "dialog-warning"},
        {"error", "dialog-error"},
        {"login", "dialog-password"},
        {"logout", "system-log-out"},
        {"network", "network-workgroup"},
        {"link", "preferences-system-devices"},
        {"print", "document-print"},
        {"printer", "printer"},
        {"preview", "document-print-preview"},
        {"refresh", "view-refresh"},
        {"save", "document-save"},
        {"file", "text-x-generic"},
        {"import", "document-open"},
        {"start", "media-playback-start"},
        {"stop", "media-playback-stop"},
        {"tools", "preferences-system"},
        {"config", "preferences-system"},
        {"configuration", "preferences-system"},
        {"configure", "preferences-system"},
        {"options", "preferences-system"},
        {"display", "video-display"},
        {"text", "text-x-generic"},
        {"lua", "text-x-script"},
        {"csv", "x-office-spreadsheet"},
        {"xls", "x-office-spreadsheet"},
        {"sort_asc", "view-sort-ascending"},
        {"sort_desc", "view-sort-descending"},
        {"zoom_fit_inc", "zoom-in"},
        {"zoom_fit_dec", "zoom-out"},
        {"zoom_fit_page", "zoom-fit-best"},
        {"page_first", "go-first"},
        {"page_last", "go-last"},
        {"page_next", "go-next"},
        {"page_previous", "go-previous"},
        {"up", "go-up"},
        {"down", "go-down"},
        {"draw-arrow-up", "go-up"},
        {"draw-arrow-down", "go-down"},
        {"keyboard", "input-keyboard"},
        {"mouse", "input-mouse"},
        {"house", "go-home"},
        {"remote", "preferences-desktop-remote-desktop"},
        {"teamviewer", "preferences-desktop-remote-desktop"},
        {"showmypc", "preferences-desktop-remote-desktop"},
        {"select", "edit-select-all"},
        {"user", "system-users"},
        {"send_green", "mail-send"},
    };
    return names;
}
} // namespace

wxString advIconTheme::NameOf(const wxString& picture)
{
    int size = 0;
    wxString stem;
    if (!Split(picture, size, stem))
        return wxString();
    // "16x16_Quit.png" gives "application-exit"; a stem without an entry gives an empty name, just
    // like a picture whose file name does not fit the pattern.
    const auto found = Names().find(stem);
    return found == Names().end() ? wxString() : found->second;
}

int advIconTheme::SizeOf(const wxString& picture)
{
    int size = 0;
    wxString stem;
    // The stem need not be in the table: "32x32_other.png" gives 32 here while NameOf returns an
    // empty name. Since Split rejects an edge of 0, the result 0 always means that the name does
    // not fit the pattern.
    return Split(picture, size, stem) ? size : 0;
}
