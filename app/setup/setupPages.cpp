#include "setupPages.h"

#include "advBitmap.h"
#include "advControlsEntry.h"
#include "advTemplate.h"
#include "luaAppConsole.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace setupPages
{
void AddSaveCancelTools(advToolBar* bar, const wxString& cancelHelp, const wxString& cancelLabel)
{
    if (!bar)
        return;
    bar->AddToolBitmap(wxID_OK, "Enregistrer", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Enregistrer (F2)");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(wxID_CANCEL, cancelLabel, advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), cancelHelp);
    bar->Realize();
}

void DetachSearchFields(advTemplateConsole* layout)
{
    if (auto* window = dynamic_cast<advTemplate*>(layout))
        window->SetSearchTarget(nullptr, wxString());
}

void ReleaseDriver(advTemplateConsole* layout)
{
    if (luaAppConsole* console = layout ? layout->GetLuaConsole(false) : nullptr)
        console->SetGlobalNil("driver");
}

wxString CodeWithoutPrefix(const wxString& code)
{
    return code.Mid(3);
}

wxString CodeWithPrefix(const wxString& typed)
{
    const wxString code = wxString(typed).Trim(true).Trim(false);
    return code.empty() ? wxString() : "KVB" + code;
}

void SetCode(sqlRecord& record, const wxString& column, const wxString& typed)
{
    const wxString code = CodeWithPrefix(typed);
    if (code.empty())
        record.SetNullByName(column, true);
    else
        record.SetByName(column, code);
}

wxString TextOf(advTemplateConsole* layout, const wxString& name)
{
    wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
    return control ? advTemplate::GetValueOfObject(control) : wxString();
}

void SetTextOf(advTemplateConsole* layout, const wxString& name, const wxString& text)
{
    if (wxObject* control = layout ? layout->GetObjectByName(name) : nullptr)
        advTemplate::SetValueOfObject(control, text);
}

wxString NameOf(advTemplateConsole* layout, const wxObject* object)
{
    if (!layout || !object)
        return wxString();
    for (const auto& [name, registered] : layout->GetObjectNames())
        if (registered == object)
            return name;
    return wxString();
}

Licence LicenceOf(const sqlTable& licences, int row, const wxString& entity)
{
    Licence licence;
    licence.code = CodeWithoutPrefix(licences.GetCellByName("Code_coureur", row));
    licence.nom = licences.GetCellByName("Nom", row);
    licence.prenom = licences.GetCellByName("Prenom", row);
    licence.nation = licences.GetCellByName(entity == "KVB" ? "Code_comite" : "Code_nation", row);
    return licence;
}
} // namespace setupPages
