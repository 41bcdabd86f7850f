#pragma once

#include <QString>

namespace station {

// In-memory copy of the settings store, one field per key the loader reads,
// named after its key; plus the three values derived at load time.
struct Settings {
    // [Image]
    QString Mod = QStringLiteral("CR");
    qint16 StudyDelete = 3;
    qint16 AutoDelete = 0;
    qint16 RequestAutoDelete = 0;
    qint16 AutoCheckSend = 0;
    qint16 UniquePatientID = 0;
    QString Institution;
    qint16 Modality_Index = 4;
    qint16 DontKeepPatient = 0;
    qint16 ExEdge = 0;
    // The inbox: pictures and DICOM images above this many pixels (width x
    // height x frames) are refused before they are decoded.
    qint32 MaxPixels = 100000000;
    // [Scanner]
    bool ScanUI = false;
    qint16 DPI = 300;
    QString ColorType = QStringLiteral("RGB");
    bool IsArray = false;
    QString ScanPath;
    qint16 MammoButtons = 0;
    qint16 MammoMod = 0;
    qint16 Debug = 0;
    bool ImgAcqEx = false;
    // [GUI]
    bool CPR = false;
    qint16 InitTab = 0;
    qint16 SecDisp = 0;
    qint16 UpdateSecDisp = 0;
    bool VerticalRuler = true;
    qint16 TouchScreen = 1;
    qint16 PatientCaptions = 0;
    // [Default]
    qint16 BodypartIndex = 0;
    // [PatientQuery]
    QString PatientQueryAET;
    QString PatientQueryIP;
    QString PatientQueryPort;
    // [Viduzodur]
    QString LocalAET;
    QString Remote1_AET, Remote1_IP, Remote1_Port;
    QString Remote2_AET, Remote2_IP, Remote2_Port;
    QString Remote3_AET, Remote3_IP, Remote3_Port;
    qint32 ReceivingPort = 0;
    qint16 AutoListen = 0;
    // [Network] seconds every DICOM association may wait: for the TCP
    // connection, for the answer to the association request, for each DIMSE answer
    qint32 ConnectTimeout = 15;
    qint32 AssociationTimeout = 30;
    qint32 DimseTimeout = 60;
    // [Query]
    qint16 ServerSettings = 0;
    qint16 DicomQuery = 0;
    qint16 SearchByPatient = 0;
    QString QueryLocalAET, QueryRemoteIP, QueryRemoteAET, QueryRemotePort;
    QString DBServer;  // key "DB-Server"
    // [Worklist]
    QString WorklistLocalAET, WorklistRemoteAET, WorklistRemoteIP, WorklistRemotePort;
    QString WorklistStation, WorklistModality;
    qint16 WorklistDebug = 0;
    qint16 ImportLocalGDT = 0;
    // [Printers]
    QString FontType = QStringLiteral("Arial");
    qint16 FontSize = 48;
    bool FontBold = false;
    bool FontItalic = false;
    // [Mail] the mail program's SMTP server; without a server it hands the
    // mail to the desktop's mail client.
    QString MailSmtpServer;
    QString MailSmtpPort = QStringLiteral("587");
    QString MailSmtpUser;
    QString MailSmtpPassword;
    QString MailSender;
    QString MailRecipient;
    bool MailStartTLS = true;
    // [Position]
    QString ImageStorageDir;
    float x = 0;
    float y = 0;
    // steanote.dat [Steanote]
    qint16 T1bUc = 1;
    qint16 T2bCu = 1;
    qint16 T3CbU = 1;
    qint16 T4rs4 = 1;
    qint16 Xmlt1 = 0;

    // Derived at load time.
    QString SopClassUid;
    QString ImageModality;
    QString ImageStore;  // always ends with "/"

    static QString sopClassFor(const QString& mod);
};

}  // namespace station
