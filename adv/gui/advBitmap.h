// Pictures of the user interface, loaded by name from the resource folder:
// a name that does not begin with '.' or '/' is read from "./res/" (the
// data folder is the working directory). A picture that cannot be loaded
// gives an invalid bitmap, which callers see through IsOk. On the main
// thread of a window application a name the desktop's icon theme has a
// picture for (advIconTheme) is taken from the theme first, through the
// toolkit's art provider, at the name's size; the resource file stands in
// when the theme lacks it.
//
// advBitmapContainer: the bitmaps a grid cell draws, each with its alignment
// and margins. advMapBitmap: owned bitmaps by name. advBitmapList: an image
// list of a resource XML file ("root/image_list" whose "name" is the list's,
// one child element per entry, the picture in an attribute).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

class wxTopLevelWindow;

class advBitmap : public wxBitmap
{
public:
    advBitmap() = default;
    advBitmap(const wxBitmap& bitmap) : wxBitmap(bitmap) {}
    advBitmap(const wxString& name, wxBitmapType type);
    // Rescaled to the size with high quality when it loaded.
    advBitmap(const wxString& name, wxBitmapType type, int width, int height);

    // The path a name loads from: as named when it begins with '.' or '/',
    // else under "./res/".
    static wxString ResolveName(const wxString& name);
    bool Load(const wxString& name, wxBitmapType type);
    // A menu's or a tool's picture: as loaded by name, else the desktop's
    // picture for a missing image at the name's size (16 when it has none),
    // so that an entry naming a missing picture still shows one.
    static advBitmap Icon(const wxString& name);
    // Whether named pictures ask the icon theme first (the default); the
    // previous value.
    static bool SetUseTheme(bool use);
    // False (reported) for an invalid bitmap; nothing changes when it
    // already has the size.
    static bool Rescale(wxBitmap& bitmap, int width, int height,
                        wxImageResizeQuality quality = wxIMAGE_QUALITY_HIGH);
    // Gives the window the picture as its icon; false, and nothing changes,
    // when the picture is invalid.
    static bool SetWindowIcon(wxTopLevelWindow* window, const wxBitmap& bitmap);
};

struct advBitmapItem
{
    advBitmap bitmap;
    int alignHorz = wxALIGN_CENTER;
    int alignVert = wxALIGN_CENTER;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
};

class advBitmapContainer : public wxObject
{
public:
    // Margins in the order left, top, right, bottom.
    void Add(const wxBitmap& bitmap, int alignHorz = wxALIGN_CENTER, int alignVert = wxALIGN_CENTER, int left = 0,
             int top = 0, int right = 0, int bottom = 0);
    bool Get(int index, wxBitmap& bitmap, int& alignHorz, int& alignVert, int& left, int& top, int& right,
             int& bottom) const;
    const advBitmapItem* GetItem(int index) const;
    bool RemoveAt(int index);
    void Clear() { m_items.clear(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<advBitmapItem> m_items;
};

class advMapBitmap : public wxObject
{
public:
    // Takes ownership; a bitmap stored under the name is deleted first. A
    // null bitmap is refused (reported).
    bool Add(const wxString& name, wxBitmap* bitmap);
    wxBitmap* Get(const wxString& name) const;
    bool Remove(const wxString& name);
    void Clear() { m_bitmaps.clear(); }
    int GetCount() const { return static_cast<int>(m_bitmaps.size()); }

private:
    std::map<wxString, std::unique_ptr<wxBitmap>> m_bitmaps;
};

class advBitmapList : public wxObject
{
public:
    // Reads the list of that name (names compared without case) from the
    // file: each child element carrying the attribute gives the entry of its
    // element name, the attribute's picture as PNG at the size (a later
    // entry of the same name replaces an earlier one; a missing picture still
    // gives an entry, invalid). False when the file or the list is missing.
    bool Load(const wxString& file, const wxString& listName, const wxString& attribute, int width, int height);
    // Null when there is no entry of that exact name.
    advBitmap* Get(const wxString& name) const;
    int GetCount() const { return static_cast<int>(m_bitmaps.size()); }

private:
    std::map<wxString, std::unique_ptr<advBitmap>> m_bitmaps;
};
