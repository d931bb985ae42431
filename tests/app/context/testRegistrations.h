// A competition whose event 5 registrations of the 2022 season are loaded,
// with the registration page working on them and reporting to the test's
// sink. A case's fixture gives its rows in FirstStatements.
#pragma once

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentChecks.h"
#include "sqlTable.h"

class RegistrationsTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        LoadRegistrations(*base, 5, "2022");
        page.base = base.get();
        page.sink = &sink;
    }
    sqlTable& Shown() { return *base->GetTable("Resultat"); }
    int Row(const wxString& code) { return Shown().GetIndexRowByName("Code_coureur", code); }

    myConcurrentChecks::Page page;
};
