/*
 * Maps Settings fields to store keys through one table of section, key, default text, member
 * pointer and write format. LoadSettings reads every row through assign, then derives the SOP
 * class, modality and image folder and reads the Steanote keys from steanote.dat. SaveSettings
 * writes the rows back through render, skipping rows marked Not, and adds the window position,
 * image folder and Steanote keys. A std::variant over member pointers lets one table hold fields
 * of five types, and std::visit picks the conversion for each.
 */
#include "core/SettingsPersistence.h"

#include "core/IniFile.h"

#include <QDir>

#include <variant>
#include <vector>

namespace station {

namespace {

// How render writes a bool: TrueFalse through SettingsStore::boolText, MinusOneZero as "-1"/"0",
// anything else as "1"/"0". For other field types only Not matters, and it keeps the row out of
// SaveSettings.
enum class SaveAs { Not, Text, Number, TrueFalse, MinusOneZero, OneZero };

using Field = std::variant<QString Settings::*, qint16 Settings::*, qint32 Settings::*, bool Settings::*,
                           float Settings::*>;

// One row per stored key; the row order is both the load order and the save order.
struct Key {
    const char* section;
    const char* key;
    // Passed to the store as the fallback for an absent key, then converted like any stored text.
    const char* defaultText;
    Field field;
    // Only bool rows depend on the exact format. A Number row on an integer field and a Text row
    // on a string field render the same either way.
    SaveAs saveAs;
};

const std::vector<Key>& storeKeys()
{
    // Built once, on the first call. Rows marked Not are read at load but never written by the
    // table loop; x and y are written from the window position instead.
    static const std::vector<Key> keys = {
        {"Image", "Mod", "CR", &Settings::Mod, SaveAs::Text},
        {"Image", "StudyDelete", "3", &Settings::StudyDelete, SaveAs::Number},
        {"Image", "AutoDelete", "0", &Settings::AutoDelete, SaveAs::Number},
        {"Image", "RequestAutoDelete", "0", &Settings::RequestAutoDelete, SaveAs::Number},
        {"Image", "AutoCheckSend", "0", &Settings::AutoCheckSend, SaveAs::Number},
        {"Image", "UniquePatientID", "0", &Settings::UniquePatientID, SaveAs::Number},
        {"Image", "Institution", "", &Settings::Institution, SaveAs::Text},
        {"Image", "Modality_Index", "4", &Settings::Modality_Index, SaveAs::Number},
        {"Image", "DontKeepPatient", "0", &Settings::DontKeepPatient, SaveAs::Number},
        {"Image", "ExEdge", "0", &Settings::ExEdge, SaveAs::Number},
        // The inbox's pixel limit.
        {"Image", "MaxPixels", "100000000", &Settings::MaxPixels, SaveAs::Number},
        {"Scanner", "ScanUI", "0", &Settings::ScanUI, SaveAs::TrueFalse},
        {"Scanner", "DPI", "300", &Settings::DPI, SaveAs::Number},
        {"Scanner", "ColorType", "RGB", &Settings::ColorType, SaveAs::Text},
        {"Scanner", "IsArray", "0", &Settings::IsArray, SaveAs::MinusOneZero},
        {"Scanner", "ScanPath", "", &Settings::ScanPath, SaveAs::Text},
        {"Scanner", "MammoButtons", "0", &Settings::MammoButtons, SaveAs::Number},
        {"Scanner", "MammoMod", "0", &Settings::MammoMod, SaveAs::Number},
        {"Scanner", "Debug", "0", &Settings::Debug, SaveAs::Number},
        {"Scanner", "ImgAcqEx", "0", &Settings::ImgAcqEx, SaveAs::OneZero},
        {"GUI", "CPR", "0", &Settings::CPR, SaveAs::TrueFalse},
        {"GUI", "InitTab", "0", &Settings::InitTab, SaveAs::Number},
        {"GUI", "SecDisp", "0", &Settings::SecDisp, SaveAs::Number},
        {"GUI", "UpdateSecDisp", "0", &Settings::UpdateSecDisp, SaveAs::Number},
        {"GUI", "VerticalRuler", "1", &Settings::VerticalRuler, SaveAs::OneZero},
        {"GUI", "TouchScreen", "1", &Settings::TouchScreen, SaveAs::Number},
        {"GUI", "PatientCaptions", "0", &Settings::PatientCaptions, SaveAs::Number},
        {"Default", "BodypartIndex", "0", &Settings::BodypartIndex, SaveAs::Not},
        {"PatientQuery", "AET", "", &Settings::PatientQueryAET, SaveAs::Text},
        {"PatientQuery", "IP", "", &Settings::PatientQueryIP, SaveAs::Text},
        {"PatientQuery", "Port", "", &Settings::PatientQueryPort, SaveAs::Text},
        {"Viduzodur", "LocalAET", "", &Settings::LocalAET, SaveAs::Text},
        {"Viduzodur", "Remote1_AET", "", &Settings::Remote1_AET, SaveAs::Text},
        {"Viduzodur", "Remote1_IP", "", &Settings::Remote1_IP, SaveAs::Text},
        {"Viduzodur", "Remote1_Port", "", &Settings::Remote1_Port, SaveAs::Text},
        {"Viduzodur", "Remote2_AET", "", &Settings::Remote2_AET, SaveAs::Text},
        {"Viduzodur", "Remote2_IP", "", &Settings::Remote2_IP, SaveAs::Text},
        {"Viduzodur", "Remote2_Port", "", &Settings::Remote2_Port, SaveAs::Text},
        {"Viduzodur", "Remote3_AET", "", &Settings::Remote3_AET, SaveAs::Text},
        {"Viduzodur", "Remote3_IP", "", &Settings::Remote3_IP, SaveAs::Text},
        {"Viduzodur", "Remote3_Port", "", &Settings::Remote3_Port, SaveAs::Text},
        {"Viduzodur", "ReceivingPort", "0", &Settings::ReceivingPort, SaveAs::Number},
        {"Viduzodur", "AutoListen", "0", &Settings::AutoListen, SaveAs::Number},
        {"Network", "ConnectTimeout", "15", &Settings::ConnectTimeout, SaveAs::Number},
        {"Network", "AssociationTimeout", "30", &Settings::AssociationTimeout, SaveAs::Number},
        {"Network", "DimseTimeout", "60", &Settings::DimseTimeout, SaveAs::Number},
        {"Query", "ServerSettings", "0", &Settings::ServerSettings, SaveAs::Number},
        {"Query", "DicomQuery", "0", &Settings::DicomQuery, SaveAs::Number},
        {"Query", "SearchByPatient", "0", &Settings::SearchByPatient, SaveAs::Not},
        {"Query", "LocalAET", "", &Settings::QueryLocalAET, SaveAs::Text},
        {"Query", "RemoteIP", "", &Settings::QueryRemoteIP, SaveAs::Text},
        {"Query", "RemoteAET", "", &Settings::QueryRemoteAET, SaveAs::Text},
        {"Query", "RemotePort", "", &Settings::QueryRemotePort, SaveAs::Text},
        {"Query", "DB-Server", "", &Settings::DBServer, SaveAs::Text},
        {"Worklist", "LocalAET", "", &Settings::WorklistLocalAET, SaveAs::Text},
        {"Worklist", "RemoteAET", "", &Settings::WorklistRemoteAET, SaveAs::Text},
        {"Worklist", "RemoteIP", "", &Settings::WorklistRemoteIP, SaveAs::Text},
        {"Worklist", "RemotePort", "", &Settings::WorklistRemotePort, SaveAs::Text},
        {"Worklist", "Station", "", &Settings::WorklistStation, SaveAs::Text},
        {"Worklist", "Modality", "", &Settings::WorklistModality, SaveAs::Text},
        {"Worklist", "Debug", "0", &Settings::WorklistDebug, SaveAs::Number},
        {"Worklist", "ImportLocalGDT", "0", &Settings::ImportLocalGDT, SaveAs::Number},
        {"Printers", "FontType", "Arial", &Settings::FontType, SaveAs::Text},
        {"Printers", "FontSize", "48", &Settings::FontSize, SaveAs::Number},
        {"Printers", "FontBold", "0", &Settings::FontBold, SaveAs::TrueFalse},
        {"Printers", "FontItalic", "0", &Settings::FontItalic, SaveAs::TrueFalse},
        {"Mail", "SmtpServer", "", &Settings::MailSmtpServer, SaveAs::Text},
        {"Mail", "SmtpPort", "587", &Settings::MailSmtpPort, SaveAs::Text},
        {"Mail", "SmtpUser", "", &Settings::MailSmtpUser, SaveAs::Text},
        {"Mail", "SmtpPassword", "", &Settings::MailSmtpPassword, SaveAs::Text},
        {"Mail", "Sender", "", &Settings::MailSender, SaveAs::Text},
        {"Mail", "Recipient", "", &Settings::MailRecipient, SaveAs::Text},
        {"Mail", "StartTLS", "1", &Settings::MailStartTLS, SaveAs::OneZero},
        {"Position", "x", "0", &Settings::x, SaveAs::Not},  // written from the window position
        {"Position", "y", "0", &Settings::y, SaveAs::Not},
    };
    return keys;
}

// One key of steanote.dat. Each is a qint16 field in section Steanote, loaded and saved with no
// choice of format.
struct SteanoteKey {
    const char* key;
    const char* defaultText;
    qint16 Settings::*field;
};

const std::vector<SteanoteKey>& steanoteKeys()
{
    static const std::vector<SteanoteKey> keys = {
        {"T1bUc", "1", &Settings::T1bUc}, {"T2bCu", "1", &Settings::T2bCu}, {"T3CbU", "1", &Settings::T3CbU},
        {"T4rs4", "1", &Settings::T4rs4}, {"Xmlt1", "0", &Settings::Xmlt1},
    };
    return keys;
}

void assign(Settings& s, const Field& field, const QString& text)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            // The lambda is instantiated once per member type, and if constexpr keeps only the
            // matching branch. The final else serves float, the one type left.
            if constexpr (std::is_same_v<T, QString>) {
                s.*member = text;
            } else if constexpr (std::is_same_v<T, bool>) {
                if (auto v = SettingsStore::toBool(text))
                    s.*member = *v;
            } else if constexpr (std::is_same_v<T, qint16>) {
                // With DPI stored as "abc", a freshly built Settings keeps 300.
                if (auto v = SettingsStore::toSmallInt(text))
                    s.*member = *v;
            } else if constexpr (std::is_same_v<T, qint32>) {
                if (auto v = SettingsStore::toInt(text))
                    s.*member = *v;
            } else {
                if (auto v = SettingsStore::toReal(text))
                    s.*member = *v;
            }
        },
        field);
}

QString render(const Settings& s, const Field& field, SaveAs saveAs)
{
    return std::visit(
        [&](auto member) -> QString {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, QString>) {
                return s.*member;
            } else if constexpr (std::is_same_v<T, bool>) {
                const bool v = s.*member;
                // OneZero, and any other format on a bool row, lands in default. VerticalRuler
                // true becomes "1"; IsArray true becomes "-1".
                switch (saveAs) {
                case SaveAs::TrueFalse: return SettingsStore::boolText(v);
                case SaveAs::MinusOneZero: return v ? QStringLiteral("-1") : QStringLiteral("0");
                default: return v ? QStringLiteral("1") : QStringLiteral("0");
                }
            } else {
                // Integers and floats use QString::number's default form: DPI 300 gives "300" and
                // a float 12.5 gives "12.5".
                return QString::number(s.*member);
            }
        },
        field);
}

}  // namespace

QString Settings::sopClassFor(const QString& mod)
{
    // The comparison is exact and case-sensitive. "cr", an empty text and any other modality all
    // get the last UID.
    if (mod == QLatin1String("CR"))
        return QStringLiteral("1.2.840.10008.5.1.4.1.1.1");
    if (mod == QLatin1String("SC"))
        return QStringLiteral("1.2.840.10008.5.1.4.1.1.7");
    return QStringLiteral("1.2.840.10008.5.1.4.1.1.1.1");
}

void SettingsPersistence::LoadSettings(const SettingsStore& store, const QString& appFolder, Settings& s)
{
    // Every row is loaded, Not rows included. Each converted value overwrites the field's
    // initializer.
    for (const Key& k : storeKeys())
        assign(s, k.field, store.text(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                                      QString::fromLatin1(k.defaultText)));

    // The derived values follow Mod as loaded, so they must come after the table loop.
    s.SopClassUid = Settings::sopClassFor(s.Mod);
    s.ImageModality = s.Mod;

    // The folder has no table row. It is read here with appFolder/dcmImg as the default and
    // normalised before use.
    QString dir = store.text(QStringLiteral("Position"), QStringLiteral("ImageStorageDir"),
                             appFolder + QStringLiteral("/dcmImg"));
    // Backslashes, as in a folder imported from the registry, become slashes before the path is
    // judged.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty value also falls back to the dcmImg folder.
    if (dir.isEmpty())
        dir = appFolder + QStringLiteral("/dcmImg");
    // A relative folder lies in the station's folder, wherever the station was started from.
    if (QDir::isRelativePath(dir))
        dir = QDir::cleanPath(appFolder + QLatin1Char('/') + dir);
    // cleanPath drops a trailing slash, so it is added back here. With appFolder /opt/st and
    // "images", the folder becomes /opt/st/images/.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // ImageStorageDir holds the normalised path, so a later save writes the cleaned form back.
    s.ImageStorageDir = dir;
    s.ImageStore = dir;

    const IniFile steanote(steanotePath(appFolder));
    for (const SteanoteKey& k : steanoteKeys()) {
        if (auto v = SettingsStore::toSmallInt(
                steanote.read(QStringLiteral("Steanote"), QString::fromLatin1(k.key), QString::fromLatin1(k.defaultText))))
            s.*(k.field) = *v;
    }
}

void SettingsPersistence::SaveSettings(const SettingsStore& store, const QString& appFolder, const Settings& s,
                                       float windowLeftTwips, float windowTopTwips)
{
    for (const Key& k : storeKeys()) {
        // Not rows are skipped here. x and y follow below from the caller's window position, so
        // each is written once.
        if (k.saveAs == SaveAs::Not)
            continue;
        store.setText(QString::fromLatin1(k.section), QString::fromLatin1(k.key), render(s, k.field, k.saveAs));
    }
    // Modality_Handle is written but never read back by LoadSettings.
    store.setText(QStringLiteral("Image"), QStringLiteral("Modality_Handle"), s.ImageModality);
    // The twips arrive as floats; QString::number writes 1440.0 as "1440".
    store.setText(QStringLiteral("Position"), QStringLiteral("x"), QString::number(windowLeftTwips));
    store.setText(QStringLiteral("Position"), QStringLiteral("y"), QString::number(windowTopTwips));
    // The folder the user chose; ImageStore, the folder of this run, follows it at the next start.
    store.setText(QStringLiteral("Position"), QStringLiteral("ImageStorageDir"),
                  s.ImageStorageDir.isEmpty() ? s.ImageStore : s.ImageStorageDir);

    const IniFile steanote(steanotePath(appFolder));
    // steanote.dat is written after the store, through its own IniFile. Values are plain numbers,
    // so T1bUc 1 is written as "1".
    for (const SteanoteKey& k : steanoteKeys())
        steanote.write(QStringLiteral("Steanote"), QString::fromLatin1(k.key), QString::number(s.*(k.field)));
}

}  // namespace station
