// The client of the lessons web service, reached through an HTTP connector
// (one script per operation, answering in JSON). The connector's address
// is the profile's "url" (default http://localhost/soapZelk: the connector
// runs on this machine; anywhere else it must be HTTPS), the service's
// address the profile's "endpoint", handed to the connector as "location".
//
// It keeps the four reference tables of the service once read (meeting
// places, kinds of course, teaching levels, specialities); the pupils, the
// pupils of timetables and the timetables of courses are new tables handed
// to the caller, empty when nothing could be read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "sqlBase.h"

class sqlDate;
class wxXmlNode;
struct sqlCURLLimits;

class myBaseZQW : public sqlBase
{
public:
    // `schoolCode` is the value of the "qrx" key of the requests.
    // The requests' time limits are the profile's "connect_timeout_ms" and
    // "timeout_ms" (10 and 60 seconds by default).
    myBaseZQW(wxXmlNode* profile, const wxString& schoolCode);
    ~myBaseZQW() override;

    const wxString& GetUrl() const { return m_url; }
    const wxString& GetEndpoint() const { return m_endpoint; }

    // New tables "Eleves", "ElevesHoraires" and "Prestations" (the caller
    // deletes them).
    sqlTable* FindEleves(const std::vector<int64_t>& pupils);
    sqlTable* FindElevesHoraires(const wxString& nature, const std::vector<int32_t>& timetables);
    // The lists are codes joined by ","; a null date is left out.
    sqlTable* FindPrestations(const wxString& natures, const wxString& places, const wxString& levels,
                              const wxString& specialities, const sqlDate* first, const sqlDate* last);

    // Reference tables, asked once: true when already there or a reply came.
    bool FindLieuxRendezVous();
    bool FindNaturesPrestation();
    bool FindNiveauxEnseignement();
    bool FindSpecialites();
    // The teaching levels first (false, and nothing more, when they fail),
    // then the three others.
    bool LoadReferenceTables();

private:
    // The connector's script; empty (with an assertion) when the connector's
    // address is refused.
    wxString Script(const char* name) const;
    bool FindReference(const char* operation, const char* dto, const char* table, bool withSchool);

    wxString m_url;
    wxString m_endpoint;
    wxString m_schoolCode;
    std::unique_ptr<sqlCURLLimits> m_limits;
};
