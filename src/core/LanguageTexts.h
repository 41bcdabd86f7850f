#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace station {

// Access to the language database GUI/guilang.dat: the texts of every caption,
// column title and message in the language chosen at start ("GUI"/"Language":
// 0 German, 2 Swedish, anything else English). The connection is closed while
// idle; a window opens it around its look-ups (open() / close(), or a Batch).
class LanguageTexts {
public:
    explicit LanguageTexts(QString appFolder, int languageIndex = 1);
    ~LanguageTexts();
    LanguageTexts(const LanguageTexts&) = delete;
    LanguageTexts& operator=(const LanguageTexts&) = delete;

    static QString languageName(int languageIndex);  // "Deutsch", "English", "Svenska"
    QString languageName() const { return languageName(languageIndex_); }
    int languageIndex() const { return languageIndex_; }
    QString databasePath() const;

    // LanguageConnection: opens only when closed, closes only when open.
    // The database is opened read-only: a missing file stays missing.
    bool open();
    void close();
    bool isOpen() const;

    // The caption of a control; "" when there is no row. Throws StationError
    // when the row's value is empty (null) or the database fails, so that the
    // caller's guard keeps the designed caption.
    QString ComponentText(const QString& name);
    // A window or column title; "" when there is no row, a null value or any error.
    QString TitleText(const QString& name);
    // Message id with ";;;" turned into a line break; "" when missing or on error.
    QString MessageText(int id);

    // Holds the connection open for a window's batch of look-ups. A batch
    // inside another one leaves the connection to the outer batch.
    class Batch {
    public:
        explicit Batch(LanguageTexts& texts) : texts_(texts), opened_(!texts.isOpen() && texts.open()) {}
        ~Batch()
        {
            if (opened_)
                texts_.close();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        LanguageTexts& texts_;
        bool opened_;
    };

private:
    struct Lookup {
        enum Outcome { Found, NoRow, Failed } outcome = Failed;
        QVariant value;
        QString error;
    };
    Lookup lookUp(const QString& table, const QString& keyColumn, const QVariant& key) const;

    QString appFolder_;
    int languageIndex_;
    QString connectionName_;
};

}  // namespace station
