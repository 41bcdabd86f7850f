/*
 * Sends one DICOM C-FIND request and gathers the matches. run() opens an Association with a single
 * context for the level's SOP class, sends the identifier, and then reads responses. Each pending
 * response adds its dataset, until a final status arrives or MaxMatches is reached. Receiving
 * polls in one-second slices so a cancel flag is seen promptly. Every failure aborts the
 * association (through check, abort or the Association destructor) and throws StationError.
 */
#include "dicom_toolkit/ToolkitQuery.h"

#include "core/StationError.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/internal/Association.h"
#include "dicom_toolkit/internal/DatasetConversion.h"

#include <dcmtk/dcmnet/diutil.h>

#include <cstring>

namespace station {

using toolkit::Association;

namespace {

OFLogger& queryLog()
{
    static OFLogger logger = OFLog::getLogger("dcmtk.dcmnet.station");
    return logger;
}

struct LevelModel {
    const char* sopClass;
    const char* operation;
};

LevelModel modelOf(ToolkitQuery::Level level)
{
    // Worklist uses the Modality Worklist FIND model; every other level uses the patient-root FIND
    // model.
    return level == ToolkitQuery::Level::Worklist
               ? LevelModel{UID_FINDModalityWorklistInformationModel, "worklist query"}
               : LevelModel{UID_FINDPatientRootQueryRetrieveInformationModel, "patient query"};
}

}  // namespace

ToolkitQuery::ToolkitQuery(DicomPeer peer, NetworkTimeouts timeouts, Level level)
    : peer_(std::move(peer)), timeouts_(timeouts.bounded()), level_(level)
{
}

ToolkitQuery::Level ToolkitQuery::levelNamed(const QString& text)
{
    if (text.compare(QLatin1String("WORKLIST"), Qt::CaseInsensitive) == 0)
        return Level::Worklist;
    if (text.compare(QLatin1String("PATIENT"), Qt::CaseInsensitive) == 0)
        return Level::Patient;
    throw StationError(StationError::InvalidCall, QStringLiteral("Unknown query level \"%1\"").arg(text));
}

ToolkitDataset ToolkitQuery::identifier() const
{
    ToolkitDataset id;
    // Empty elements ask the node to return those keys for each match.
    if (level_ == Level::Patient) {
        id.setText(tag::QueryRetrieveLevel, QStringLiteral("PATIENT"));
        for (ToolkitTag t : {tag::SpecificCharacterSet, tag::PatientName, tag::PatientID, tag::PatientBirthDate,
                             tag::PatientSex})
            id.setEmpty(t);
    }
    return id;
}

QList<ToolkitDataset> ToolkitQuery::run(const ToolkitDataset& identifier, const std::atomic<bool>* cancel) const
{
    const LevelModel model = modelOf(level_);
    const QString operation = QString::fromLatin1(model.operation);
    const std::unique_ptr<DcmDataset> request = toolkit::toDcmtk(identifier);

    // The Association constructor throws on any failure and its destructor aborts. Every exception
    // thrown below therefore closes the connection.
    Association association(peer_, timeouts_, {{model.sopClass, Association::uncompressedSyntaxes()}}, operation);
    const T_ASC_PresentationContextID context = association.acceptedContext(model.sopClass);

    T_DIMSE_Message message{};
    message.CommandField = DIMSE_C_FIND_RQ;
    T_DIMSE_C_FindRQ& find = message.msg.CFindRQ;
    find.MessageID = association.nextMessageId();
    OFStandard::strlcpy(find.AffectedSOPClassUID, model.sopClass, sizeof(find.AffectedSOPClassUID));
    find.DataSetType = DIMSE_DATASET_PRESENT;
    find.Priority = DIMSE_PRIORITY_MEDIUM;
    // Command and identifier go out in one call. check aborts the association and throws if the
    // send fails.
    association.check(DIMSE_sendMessageUsingMemoryData(association.get(), context, &message, nullptr, request.get(),
                                                       nullptr, nullptr),
                      "C-FIND");

    QList<ToolkitDataset> matches;
    for (;;) {
        // One-second slices, so that a cancel never waits for a slow node.
        T_DIMSE_Message response{};
        T_ASC_PresentationContextID responseContext = 0;
        DcmDataset* statusDetail = nullptr;
        OFCondition received;
        // Each try waits one second. With a DIMSE timeout of 30, tries 0..29 run and the loop
        // gives up after the 30th, leaving DIMSE_NODATAAVAILABLE for check to report as
        // DimseTimeout. A timeout of 0 or 1 allows one try.
        for (int waited = 0;; ++waited) {
            received = DIMSE_receiveCommand(association.get(), DIMSE_NONBLOCKING, 1, &responseContext, &response,
                                            &statusDetail);
            if (received != DIMSE_NODATAAVAILABLE)
                break;
            if (cancel && cancel->load()) {
                association.abort();
                throw StationError(StationError::AssociationAborted,
                                   QStringLiteral("DICOM %1 with %2: cancelled").arg(operation, peer_.describe()));
            }
            if (waited + 1 >= timeouts_.dimseSeconds)
                break;
        }
        // Status detail is not used, but it is owned here and freed on every response.
        delete statusDetail;
        association.check(received, "C-FIND");
        // A response to another command or message ID means the exchange is out of step, so the
        // association is aborted and not released.
        if (response.CommandField != DIMSE_C_FIND_RSP
            || response.msg.CFindRSP.MessageIDBeingRespondedTo != find.MessageID) {
            association.abort();
            throw StationError(StationError::AssociationAborted,
                               QStringLiteral("DICOM %1 with %2: the node answered with another message")
                                   .arg(operation, peer_.describe()));
        }
        const T_DIMSE_C_FindRSP& answer = response.msg.CFindRSP;
        // The dataset is read whenever one is announced, so the stream stays in step, but it is
        // kept only for pending statuses.
        if (answer.DataSetType != DIMSE_DATASET_NULL) {
            DcmDataset* data = nullptr;
            association.check(DIMSE_receiveDataSetInMemory(association.get(), DIMSE_NONBLOCKING,
                                                           association.dimseTimeout(), &responseContext, &data,
                                                           nullptr, nullptr),
                              "C-FIND");
            std::unique_ptr<DcmDataset> owned(data);
            if (DICOM_PENDING_STATUS(answer.DimseStatus) && owned)
                matches.append(toolkit::fromDcmtk(*owned));
        }
        if (DICOM_PENDING_STATUS(answer.DimseStatus)) {
            // The limit is checked after appending, so exactly MaxMatches are returned. The
            // association is aborted because the node may still have answers pending.
            if (matches.size() >= MaxMatches) {
                OFLOG_WARN(queryLog(), "Query of " << peer_.describe().toLocal8Bit().constData() << " stopped after "
                                                   << MaxMatches << " matches");
                association.abort();
                return matches;
            }
            continue;
        }
        // The final status is released before it is judged. Any status other than success or
        // cancel throws, with the status in four lowercase hex digits, such as 0xc000.
        association.release();
        if (answer.DimseStatus == STATUS_Success || answer.DimseStatus == STATUS_FIND_Cancel_MatchingTerminatedDueToCancelRequest)
            return matches;
        throw StationError(StationError::FailureStatus,
                           QStringLiteral("DICOM %1 with %2: the node answered with status 0x%3 (%4)")
                               .arg(operation, peer_.describe())
                               .arg(answer.DimseStatus, 4, 16, QLatin1Char('0'))
                               .arg(QString::fromLatin1(DU_cfindStatusString(answer.DimseStatus))));
    }
}

}  // namespace station
