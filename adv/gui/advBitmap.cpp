// Named bitmaps, bitmap containers, maps and image lists.
#include "advBitmap.h"

#include <atomic>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/xml/xml.h>

#include "advIconTheme.h"
#include "advTools.h"
#include "advXmlDocument.h"

// ---------------------------------------------------------------- advBitmap

namespace
{
// Atomic because pictures may be loaded on one thread while another switches the theme off or on.
std::atomic<bool> g_useTheme{true};

// The theme's picture for a resource name at the name's size; invalid when
// the theme has none. The art provider and the toolkit's icon theme belong
// to the main thread of a window application.
wxBitmap ThemeBitmap(const wxString& name)
{
    // The application pointer is tested before it is used. Other threads and console programs get
    // an invalid bitmap, which sends Load on to the resource file.
    if (!g_useTheme || !wxTheApp || !wxTheApp->IsGUI() || !wxIsMainThread())
        return wxBitmap();
    const wxString themeName = advIconTheme::NameOf(name);
    const int size = advIconTheme::SizeOf(name);
    if (themeName.empty() || size <= 0)
        return wxBitmap();
    wxLogNull quiet;
    wxBitmap bitmap = wxArtProvider::GetBitmap(themeName, wxART_OTHER, wxSize(size, size));
    // Recent themes draw many actions in their one-colour form only.
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(themeName + "-symbolic", wxART_OTHER, wxSize(size, size));
    // The art provider may answer with another size than requested: a 24 by 24 picture for a 16
    // pixel name is brought to 16 by 16.
    if (bitmap.IsOk() && (bitmap.GetWidth() != size || bitmap.GetHeight() != size))
        advBitmap::Rescale(bitmap, size, size);
    return bitmap;
}
} // namespace

bool advBitmap::SetUseTheme(bool use) { return g_useTheme.exchange(use); }

advBitmap advBitmap::Icon(const wxString& name)
{
    // Load already tries the theme and then the resource file, so the code below runs only when
    // both failed. Outside the main thread of a window application the invalid bitmap is returned
    // as it is.
    advBitmap bitmap(name, wxBITMAP_TYPE_PNG);
    if (bitmap.IsOk() || !wxTheApp || !wxTheApp->IsGUI() || !wxIsMainThread())
        return bitmap;
    const int size = advIconTheme::SizeOf(name) > 0 ? advIconTheme::SizeOf(name) : 16;
    wxLogNull quiet;
    bitmap = advBitmap(wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(size, size)));
    if (bitmap.IsOk())
        Rescale(bitmap, size, size);
    return bitmap;
}

advBitmap::advBitmap(const wxString& name, wxBitmapType type)
{
    Load(name, type);
}

advBitmap::advBitmap(const wxString& name, wxBitmapType type, int width, int height)
{
    // Rescaling is skipped after a failed load because Rescale reports an invalid bitmap as an
    // error.
    if (Load(name, type))
        Rescale(*this, width, height);
}

wxString advBitmap::ResolveName(const wxString& name)
{
    // "open.png" becomes "./res/open.png", while "../open.png" and "/tmp/open.png" stay as they
    // are. An empty name gives the folder "./res/", which Load rejects since it is not a file.
    if (!name.empty() && (name[0] == '.' || name[0] == '/'))
        return name;
    return "./res/" + name;
}

bool advBitmap::Load(const wxString& name, wxBitmapType type)
{
    // A themed picture ends the load here, so neither the file nor the given type is looked at.
    if (const wxBitmap themed = ThemeBitmap(name); themed.IsOk())
    {
        wxBitmap::operator=(themed);
        return true;
    }
    const wxString path = ResolveName(name);
    // Checked first so that a missing picture gives an invalid bitmap
    // without the window library's error box.
    if (!wxFileExists(path))
    {
        // Drops a picture held from an earlier load, so that IsOk tells the outcome of this one.
        UnRef();
        return false;
    }
    wxLogNull quiet; // a corrupt file is seen through IsOk, not a log box
    return LoadFile(path, type);
}

bool advBitmap::SetWindowIcon(wxTopLevelWindow* window, const wxBitmap& bitmap)
{
    if (!window || !bitmap.IsOk())
        return false;
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    window->SetIcon(icon);
    return true;
}

bool advBitmap::Rescale(wxBitmap& bitmap, int width, int height, wxImageResizeQuality quality)
{
    if (!advTools::Assert(bitmap.IsOk()))
        return false;
    // Comes before the check for positive sizes and spares a matching bitmap the conversion and
    // its loss of quality.
    if (bitmap.GetWidth() == width && bitmap.GetHeight() == height)
        return true;
    if (!advTools::Assert(width > 0 && height > 0))
        return false;
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(width, height, quality);
    // The proportions are not kept: 32 by 16 brought to 16 by 16 is squeezed in width only. The
    // bitmap gets new data, so other bitmaps that shared the old picture keep their size.
    bitmap = wxBitmap(image);
    return true;
}

// ---------------------------------------------------------------- advBitmapContainer

void advBitmapContainer::Add(const wxBitmap& bitmap, int alignHorz, int alignVert, int left, int top, int right,
                             int bottom)
{
    // Filled field by field because the struct declares right before top, unlike the parameters; a
    // positional initialiser in parameter order would swap those two margins.
    advBitmapItem item;
    item.bitmap = advBitmap(bitmap);
    item.alignHorz = alignHorz;
    item.alignVert = alignVert;
    item.marginLeft = left;
    item.marginTop = top;
    item.marginRight = right;
    item.marginBottom = bottom;
    m_items.push_back(std::move(item));
}

const advBitmapItem* advBitmapContainer::GetItem(int index) const
{
    // The pointer goes into the vector's storage, so a later Add, RemoveAt or Clear can invalidate
    // it.
    return index >= 0 && index < GetCount() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

bool advBitmapContainer::Get(int index, wxBitmap& bitmap, int& alignHorz, int& alignVert, int& left, int& top,
                             int& right, int& bottom) const
{
    const advBitmapItem* item = GetItem(index);
    // On failure none of the output arguments has been touched.
    if (!item)
        return false;
    bitmap = item->bitmap;
    alignHorz = item->alignHorz;
    alignVert = item->alignVert;
    left = item->marginLeft;
    top = item->marginTop;
    right = item->marginRight;
    bottom = item->marginBottom;
    return true;
}

bool advBitmapContainer::RemoveAt(int index)
{
    if (!GetItem(index))
        return false;
    // Later items move down by one: after removing index 1 of three, the former item 2 is found at
    // 1.
    m_items.erase(m_items.begin() + index);
    return true;
}

// ---------------------------------------------------------------- advMapBitmap

bool advMapBitmap::Add(const wxString& name, wxBitmap* bitmap)
{
    if (!advTools::Assert(bitmap != nullptr))
        return false;
    // The bitmap must come from new and must not already be held by this map, since each entry
    // deletes its own pointer.
    m_bitmaps[name].reset(bitmap);
    return true;
}

wxBitmap* advMapBitmap::Get(const wxString& name) const
{
    auto it = m_bitmaps.find(name);
    // The map stays the owner; the pointer lasts until the entry is replaced, removed or cleared.
    return it == m_bitmaps.end() ? nullptr : it->second.get();
}

bool advMapBitmap::Remove(const wxString& name)
{
    return m_bitmaps.erase(name) > 0;
}

// ---------------------------------------------------------------- advBitmapList

bool advBitmapList::Load(const wxString& file, const wxString& listName, const wxString& attribute, int width,
                         int height)
{
    advXmlDocument document;
    // The order matters: the file test avoids opening a missing file, and the root is asked for
    // only after a successful load.
    if (!wxFileExists(file) || !document.Load(file, "UTF-8") || !document.GetRoot())
        return false;
    wxXmlNode* list = document.FindNode("root/image_list", "name", listName, false);
    // Every failure returns before m_bitmaps is touched, so entries of earlier loads survive. A
    // successful load adds to them as well, without clearing first.
    if (!list)
        return false;
    for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(list); child;
         child = advXmlDocument::GetNextSiblingElement(child))
    {
        wxString picture;
        if (!child->GetAttribute(attribute, &picture))
            continue;
        // The element name is the key and the attribute's value is the picture's name, which
        // passes through the same theme and "./res/" lookup as other named pictures.
        m_bitmaps[child->GetName()] = std::make_unique<advBitmap>(picture, wxBITMAP_TYPE_PNG, width, height);
    }
    return true;
}

advBitmap* advBitmapList::Get(const wxString& name) const
{
    auto it = m_bitmaps.find(name);
    // Null means no such entry; a picture that failed to load comes back as a non-null pointer to
    // an invalid bitmap, so callers need both tests.
    return it == m_bitmaps.end() ? nullptr : it->second.get();
}
