// Entry point of the drawing tests: a bare GUI application (the page
// library needs no framework) with every image format and the layout fonts.
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include "testGuiMain.h"
#include "vpeConvert.h"

namespace
{
class DrawTestApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(DrawTestApp);

int main(int argc, char** argv)
{
    // The tests run in the resource folder.
    vpeUseLayoutFonts(wxGetCwd());
    return RunGuiTests(argc, argv);
}
