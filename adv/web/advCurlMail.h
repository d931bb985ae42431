// One mail sent over SMTP: the server account, the sender, the recipients
// and the subject, a multipart/alternative message (plain text and HTML)
// uploaded in one transfer. It serves the mail test among the developer
// commands of the main window.
#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "sqlCURL.h"

class advMessage;

class advCurlMail
{
public:
    // The boundary between the parts of the message.
    static const char* const BOUNDARY;

    // Empty texts and lists; the mail domain of Message-IDs from the
    // settings ("main/mail", attribute "domain"). Failures go to the sink
    // (may be null: the log then).
    explicit advCurlMail(advMessage* sink);

    // The server ("smtp://host:port" with STARTTLS when offered,
    // "smtps://host:port" with implicit TLS; the certificate is always
    // verified) and its account. The password is kept for the transfer only:
    // no line, message or trace ever shows it. False (an error line) for an
    // address that is not SMTP or that holds credentials.
    bool SetServer(const wxString& url, const wxString& user, const wxString& password);
    void SetTo(const wxString& address) { m_to = address; }
    void SetFrom(const wxString& address) { m_from = address; }
    void SetSubject(const wxString& subject) { m_subject = subject; }
    void AddCc(const wxString& address) { m_cc.Add(address); }
    // A blind copy: an envelope recipient that no header names.
    void AddBcc(const wxString& address) { m_bcc.Add(address); }
    void SetMailDomain(const wxString& domain) { m_mailDomain = domain; }

    // Composes the message and sends it; false with an error line (the
    // transfer's "curl_easy_perform() failed: ..." line, or the field that
    // cannot be sent) on failure. No retry.
    bool Send();

    // The message text, lines ended by CR LF, as of `now`: the headers (Date,
    // To, one Cc line listing every copy, From, Message-ID, Subject, MIME),
    // then the plain and HTML parts. Blind copies appear in no header.
    wxString BuildPayload(const wxDateTime& now) const;
    // "Tue, 05 Mar 2024 14:07:09 +0100": the RFC 5322 date, English names.
    static wxString FormatDate(const wxDateTime& when);

private:
    // False (an error line) when a field would break the message's lines.
    bool CheckFields() const;

    advMessage* m_sink;
    wxString m_mailDomain;
    wxString m_url;
    sqlCURLLogin m_login;
    wxString m_to;
    wxString m_from;
    wxArrayString m_cc;
    wxArrayString m_bcc;
    wxString m_subject;
};
