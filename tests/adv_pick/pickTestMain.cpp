// Entry point of the pick list tests: the framework's application under Xvfb.
#include "advApp.h"
#include "testGuiMain.h"

namespace
{
class PickTestApp : public advApp
{
public:
    wxString GetVersion() const override { return "4.0t"; }
    sqlBase* GetBase() override { return nullptr; }
    sqlEngine* GetSqlEngine() override { return nullptr; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(PickTestApp);

int main(int argc, char** argv)
{
    return RunGuiTests(argc, argv);
}
