// Entry point of the status strip tests: the program's application class
// under Xvfb, without its start-up (no database is chosen, no main window
// made): each test builds what it needs.
#include <wx/image.h>

#include "myApp.h"
#include "testGuiMain.h"

namespace
{
class StatusTestApp : public myApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(StatusTestApp);

int main(int argc, char** argv) { return RunGuiTests(argc, argv); }
