/*
 * Builds and sends one SMTP mail with libcurl and turns each outcome into a MailerResult. send
 * first checks the sender and every recipient with isUsableAddress, so configuration errors return
 * NotConfigured before any network work. It then sets up one curl handle, the envelope, the header
 * lines built by dateHeader and encodedSubject, and a two-part MIME body from messageBody and the
 * archive file, and performs the transfer once. Every libcurl object lives in a CurlPtr owner, so
 * each early return releases it. A refused login maps to LoginRefused and any other curl error to
 * NotSent, each with curl's text and the server and port.
 */
#include "SmtpSender.h"

#include <QFile>
#include <QRegularExpression>
#include <curl/curl.h>
#include <memory>

namespace station::mailer {

namespace {

// curl's handles, released whatever way a run ends.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// One deleter type with three overloads serves every CurlPtr; the pointer type picks the matching
// libcurl free function.
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// curl_slist_append copies the NUL-terminated text and returns the list head, which the callers
// put straight back into their owner.
curl_slist* append(curl_slist* list, const QByteArray& line) { return curl_slist_append(list, line.constData()); }

// Each C0 control character and DEL becomes a space, so "a\r\nb" turns into "a  b" and no line
// break can reach a header.
QString singleLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return line;
}

}  // namespace

// Splits at either separator, trims each piece and drops pieces that end up empty; for example
// "a@x; ,b@y" gives ["a@x", "b@y"].
QStringList SmtpSender::splitRecipients(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QStringList recipients;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        if (const QString address = part.trimmed(); !address.isEmpty())
            recipients << address;
    }
    return recipients;
}

// Both sides of the "@" must be non-empty, and since "@" is excluded on both sides there is
// exactly one; whitespace, angle brackets, quotes, commas and colons never pass, so the address
// can be wrapped in "<...>" as it stands.
bool SmtpSender::isUsableAddress(const QString& address)
{
    // One "@" between characters that need no quoting in a header.
    static const char* pattern = "^[^\\s<>()\",;:@]+@[^\\s<>()\",;:@]+$";
    static const QRegularExpression plain(QString::fromLatin1(pattern));
    return plain.match(address).hasMatch();
}

QByteArray SmtpSender::encodedSubject(const QString& subject)
{
    const QString line = singleLine(subject);
    // The subject stays plain only if every character after singleLine is printable ASCII.
    bool plain = true;
    for (const QChar c : line)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    // "=?" could be read as the start of an encoded word.
    if (plain && !line.contains(QLatin1String("=?")))
        return line.toLatin1();

    // 45 bytes make 60 base64 characters: 72 columns with "=?UTF-8?B?" and "?=".
    constexpr qsizetype MaxBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    // Walks whole characters rather than UTF-16 units: a high surrogate followed by another unit
    // is taken as a pair, which yields four UTF-8 bytes, so no encoded word ever splits a
    // character. With 44 bytes in the chunk, a two-byte "ä" would make 46, so the chunk is emitted
    // and "ä" starts the next one.
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray character = line.mid(i, length).toUtf8();
        if (chunk.size() + character.size() > MaxBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += character;
        i += length;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QList<QByteArray> encoded;
    for (const QByteArray& word : words)
        encoded << "=?UTF-8?B?" + word.toBase64() + "?=";
    // Words are joined by CR LF and a space, folding the header onto continuation lines that a
    // reader unfolds into one value.
    return encoded.join("\r\n ");
}

// CR LF pairs go first, then lone CRs, then every LF becomes CR LF; "a\r\nb\rc\nd" becomes
// "a\nb\nc\nd" and then "a\r\nb\r\nc\r\nd", with no line end doubled.
QByteArray SmtpSender::messageBody(const QString& message)
{
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// Produces "Day, d Mon yyyy HH:mm:ss +hhmm", with the day of the month not zero-padded; dayOfWeek
// runs from 1 for Monday, hence the minus one.
QByteArray SmtpSender::dateHeader(const QDateTime& when)
{
    // RFC 5322 wants English day and month names whatever the locale.
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    // The offset is in seconds; as minutes, 120 gives "+0200" and -210 gives "-0330".
    const int offset = when.offsetFromUtc() / 60;
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(when.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

MailerResult SmtpSender::send(const Account& account, const MailJob& job)
{
    if (!isUsableAddress(account.sender))
        return MailerResult::failure(MailerResult::NotConfigured,
                                     QStringLiteral("No usable sender address is configured ([Mail] Sender): ")
                                         + account.sender);
    if (account.recipients.isEmpty())
        return MailerResult::failure(MailerResult::NotConfigured,
                                     QStringLiteral("No recipient is configured ([Mail] Recipient)"));
    for (const QString& recipient : account.recipients) {
        if (!isUsableAddress(recipient))
            return MailerResult::failure(MailerResult::NotConfigured,
                                         QStringLiteral("The recipient address is not usable: ") + recipient);
    }

    // Declared before the slists and the MIME tree, so it is destroyed after them: the MIME tree
    // built on this handle is freed before the handle is cleaned up.
    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl)
        return MailerResult::failure(MailerResult::NotSent, QStringLiteral("The mail library could not be started"));
    CURL* h = curl.get();
    // curl writes its detailed message here only on failure; the zeroed first byte tells at the
    // end whether there is one.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(account.server.trimmed()).arg(account.port).toUtf8();
    const QByteArray from = "<" + account.sender.toUtf8() + ">";
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes curl fail the run when STARTTLS cannot be negotiated, instead of
    // continuing unencrypted.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(account.startTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(account.connectTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(account.stallTimeoutSeconds));
    // Below one byte per second for stallTimeoutSeconds the transfer is aborted; together with the
    // response timeout this bounds every wait.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(account.stallTimeoutSeconds));
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    // Credentials are handed to curl only when a user name is configured.
    if (!account.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }

    CurlPtr<curl_slist> recipients;
    QStringList to;
    for (const QString& recipient : account.recipients) {
        // release and reset keep the growing list owned after each append; the envelope wants
        // "<address>", while the To header takes the plain addresses gathered in `to`.
        recipients.reset(append(recipients.release(), "<" + recipient.toUtf8() + ">"));
        to << recipient;
    }
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());

    CurlPtr<curl_slist> headers;
    // With a MIME post, libcurl sends this list as the mail's header lines.
    for (const QByteArray& line : {"Date: " + dateHeader(QDateTime::currentDateTime()),
                                   "From: " + account.sender.toUtf8(), "To: " + to.join(QStringLiteral(", ")).toUtf8(),
                                   "Subject: " + encodedSubject(job.subject)})
        headers.reset(append(headers.release(), line));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    CurlPtr<curl_mime> mime(curl_mime_init(h));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const QByteArray body = messageBody(job.message);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Quoted-printable keeps the UTF-8 text in short 7-bit lines.
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* archive = curl_mime_addpart(mime.get());
    // encodeName gives the path in the file system's byte encoding.
    const QByteArray archivePath = QFile::encodeName(job.archivePath);
    if (curl_mime_filedata(archive, archivePath.constData()) != CURLE_OK)
        return MailerResult::failure(MailerResult::JobIncomplete, QStringLiteral("The image archive cannot be read: ")
                                                                      + job.archivePath);
    curl_mime_type(archive, "application/zip");
    curl_mime_encoder(archive, "base64");
    // The attachment carries the fixed MailJob::ArchiveName, not the name on disk.
    curl_mime_filename(archive, MailJob::ArchiveName);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    // One call does connect, STARTTLS, login, envelope and data.
    const CURLcode result = curl_easy_perform(h);
    // An empty result means code Sent with no detail.
    if (result == CURLE_OK)
        return {};
    QString reason = QString::fromUtf8(curl_easy_strerror(result));
    if (errorText[0] != '\0')
        reason += QStringLiteral(" (") + QString::fromUtf8(errorText).trimmed() + QLatin1Char(')');
    const QString where = QStringLiteral(" [%1:%2]").arg(account.server).arg(account.port);
    // A refused login gets its own exit code, so it can be told apart from an unreachable server.
    if (result == CURLE_LOGIN_DENIED)
        return MailerResult::failure(MailerResult::LoginRefused,
                                     QStringLiteral("The mail server refused the login: ") + reason + where);
    return MailerResult::failure(MailerResult::NotSent, QStringLiteral("The mail could not be sent: ") + reason + where);
}

}  // namespace station::mailer
