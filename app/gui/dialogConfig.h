// The configuration dialog's pages of reference data: the Global page, the
// mountain federation's (ZDPL), the ski-school network's (QRX, opening with
// the school's parameters), the national federation's (KVB) and the
// international federation's (FIS). Each builder adds its page to the
// manager it is given, so that every page can be built on its own; the
// entries (advStringDialogProperty) open the reference-table browser and
// store nothing. The school's name, code and signature are one row of the
// competition database (myBase::SetNomEcoleQRX ...), stored when their
// property changes (StoreParametreEcole).
//
// Main thread only.
#pragma once

class myBase;
class wxPGProperty;
class wxPropertyGridManager;
class wxPropertyGridPage;

class dialogConfig
{
public:
    static void BuildPageGlobal(wxPropertyGridManager* manager);
    static void BuildPageZDPL(wxPropertyGridManager* manager);
    // `base` gives the school's parameters (null: the application's current
    // database).
    static void BuildPageQRX(wxPropertyGridManager* manager, myBase* base = nullptr);
    static void BuildPageKVB(wxPropertyGridManager* manager);
    static void BuildPageFIS(wxPropertyGridManager* manager);
    // The category "Paramètres Ecole" and the properties qrx_nom, qrx_code
    // and qrx_signature (masked) read from the base.
    static void BuildParametresEcole(wxPropertyGridPage* page, myBase* base = nullptr);
    // Stores a changed school property (its full value, the signature in
    // clear) through the base's setter; false for another property or when
    // the setter refused or failed (the property keeps the typed text).
    static bool StoreParametreEcole(wxPGProperty* property, myBase* base = nullptr);
};
