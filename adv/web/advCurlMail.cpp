// Mail over SMTP through the data layer's libcurl client.
#include "advCurlMail.h"

#include <vector>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"

namespace
{
// Composes a fixed two-part test mail and hands it to the libcurl client in one transfer. Send is
// the path through it: it needs a server accepted by SetServer, has CheckFields refuse fields that
// would break the header lines, builds the payload for the current time, converts it and the
// addresses to ISO-8859-1, then passes envelope and text to sqlCURL::SendMail. Every refusal goes
// to the sink given at construction, and Send does not clear the fields afterwards.
const char* const WHERE = "advCurlMail::Send";

wxString Bracketed(const wxString& address) { return "<" + address + ">"; }
} // namespace

// Must not occur at the start of a line inside either part, or a mail reader would split the
// message there.
const char* const advCurlMail::BOUNDARY = "S96805306865D6F492C717E35";

advCurlMail::advCurlMail(advMessage* sink) : m_sink(sink)
{
    // Settings may be absent; the domain then stays empty until SetMailDomain gives one.
    if (advXmlDocument* settings = advAppServices::Settings())
        m_mailDomain = settings->GetMainAttribute("mail", "domain");
}

bool advCurlMail::SetServer(const wxString& url, const wxString& user, const wxString& password)
{
    wxString error;
    // The check comes before the members are touched, so a refused address leaves the previous
    // server and account in force.
    if (!sqlCURL::CheckMailServer(url, error))
    {
        advMessage::Report(m_sink, "advCurlMail::SetServer : " + error);
        return false;
    }
    m_url = url;
    m_login.user = user;
    m_login.password = password;
    return true;
}

wxString advCurlMail::FormatDate(const wxDateTime& when)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The names come from the tables because Format's own %a and %b follow the current locale.
    // GetWeekDay counts from Sunday = 0 and GetMonth from January = 0, which is the order of the
    // tables.
    return wxString(days[when.GetWeekDay()]) + when.Format(", %d ") + months[when.GetMonth()] +
           when.Format(" %Y %H:%M:%S %z");
}

wxString advCurlMail::BuildPayload(const wxDateTime& now) const
{
    const wxString crlf = "\r\n";
    wxString text;
    text << "Date: " << FormatDate(now) << crlf;
    text << "To: " << Bracketed(m_to) << crlf;
    if (!m_cc.empty())
    {
        wxString line = "Cc: ";
        for (size_t i = 0; i < m_cc.size(); ++i)
            line << (i ? ", " : "") << Bracketed(m_cc[i]);
        text << line << crlf;
    }
    text << "From: " << Bracketed(m_from) << crlf;
    // The tick count tells apart two messages composed within the same second.
    text << "Message-ID: <" << now.Format("d%Y%m%d-%H%M%S") << "-t" << advString::FromULong(advTools::GetTickMs())
         << "@" << m_mailDomain << ">" << crlf;
    text << "Subject: " << m_subject << crlf;
    text << "MIME-Version: 1.0" << crlf;
    text << "Content-Type: multipart/alternative; boundary=" << BOUNDARY << crlf;
    text << "Content-Language: fr" << crlf;
    // The first CR LF makes the empty line that ends the headers; without it the boundary would be
    // read as one more header.
    text << crlf << "--" << BOUNDARY << crlf;
    text << "Content-Type: text/plain; charset=iso-8859-1;" << crlf << crlf;
    text << "Corps du Message text Plain V25 ..." << crlf << crlf;
    text << "Suite et Fin text Plain V25 " << crlf;
    text << crlf << "--" << BOUNDARY << crlf;
    // The HTML part comes second because in multipart/alternative the last form a reader can show
    // is the preferred one. The charset named here has to match the conversion done in Send.
    text << "Content-Type: text/html; charset=iso-8859-1" << crlf << crlf;
    text << "<html><body><p>Bonjour,<br>ceci est un message d'essai de l'envoi de courrier. "
            "<a href=\"https://www.example.org/\">Lien d'essai</a></p></body></html>"
         << crlf;
    // The two trailing dashes close the multipart; readers ignore the text after them.
    text << crlf << "--" << BOUNDARY << "--" << crlf;
    text << "the End" << crlf;
    return text;
}

bool advCurlMail::CheckFields() const
{
    // Works on a copy, so gathering the other fields does not add recipients to m_cc.
    wxArrayString fields = m_cc;
    for (const wxString& bcc : m_bcc)
        fields.Add(bcc);
    fields.Add(m_to);
    fields.Add(m_from);
    fields.Add(m_subject);
    for (const wxString& field : fields)
        if (advString::HasLineBreak(field))
        {
            advMessage::Report(m_sink, wxString(WHERE) + " : fin de ligne refusée dans une adresse ou le sujet");
            return false;
        }
    return true;
}

bool advCurlMail::Send()
{
    if (m_url.empty())
    {
        advMessage::Report(m_sink, wxString(WHERE) + " : serveur SMTP non réglé");
        return false;
    }
    if (!CheckFields())
        return false;
    std::string payload;
    if (!advCharset::ToLatin1(BuildPayload(wxDateTime::Now()), payload))
    {
        advMessage::Report(m_sink, wxString(WHERE) + L" : texte non représentable en ISO-8859-1");
        return false;
    }
    std::string from;
    // Slot 0 is kept for the To address; the copies, visible and blind, are appended after it.
    std::vector<std::string> recipients(1);
    bool latin1 = advCharset::ToLatin1(Bracketed(m_from), from) && advCharset::ToLatin1(Bracketed(m_to), recipients[0]);
    for (const wxArrayString* list : {&m_cc, &m_bcc})
        for (const wxString& address : *list)
        {
            recipients.emplace_back();
            // After one failure the remaining addresses are no longer converted; the incomplete
            // list is dropped just below.
            latin1 = latin1 && advCharset::ToLatin1(address, recipients.back());
        }
    if (!latin1)
    {
        advMessage::Report(m_sink, wxString(WHERE) + L" : adresse non représentable en ISO-8859-1");
        return false;
    }
    wxString error;
    if (sqlCURL::SendMail(m_url, m_login, from, recipients, std::move(payload), error))
        return true;
    advMessage::Report(m_sink, error);
    return false;
}
