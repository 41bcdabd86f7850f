/*
 * Prints images on a DICOM printer through the Basic Grayscale Print Management meta SOP class.
 * open() negotiates the association and N-CREATEs a film session. Each printImage() then N-CREATEs
 * a film box that references the session, N-SETs its first image box with an 8-bit greyscale
 * picture, N-ACTIONs the print, and N-DELETEs the box. close() deletes the session and releases
 * the association. Every request goes through a NormalizedExchange, which pairs it with its
 * response by message ID and answers any N-EVENT-REPORT the printer sends in between. Calls must
 * follow the order open, printImage, close.
 */
#include "dicom_toolkit/PrintClient.h"

#include "core/StationError.h"
#include "dicom_toolkit/internal/Association.h"
#include "dicom_toolkit/internal/Dcmtk.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <memory>
#include <vector>

namespace station {

using toolkit::Association;

namespace {

// The exchange of one DIMSE-N request and its response on the print
// context. Event reports the printer sends meanwhile are acknowledged.
class NormalizedExchange {
public:
    // The exchange holds a reference to the session's association and is created anew for each
    // call, so it must not outlive that session.
    NormalizedExchange(Association& association, T_ASC_PresentationContextID context)
        : association_(association), context_(context)
    {
    }

    // affectedInstance is filled only for N-CREATE responses that carry the UID. dataset owns any
    // data set that follows the response.
    struct Response {
        DIC_US status = 0;
        OFString affectedInstance;
        std::unique_ptr<DcmDataset> dataset;
    };

    // Sends request (its message ID is set here) with dataset, waits for the
    // response and throws on a failure status.
    Response run(T_DIMSE_Message& request, DcmDataset* dataset, const char* what)
    {
        // idOf returns a reference into the union member that matches the command, so the next
        // assignment sets the ID that is actually sent.
        DIC_US& messageId = idOf(request);
        // A fresh ID is needed so that answers() can match the response's
        // MessageIDBeingRespondedTo against this request.
        messageId = association_.nextMessageId();
        association_.check(DIMSE_sendMessageUsingMemoryData(association_.get(), context_, &request, nullptr, dataset,
                                                            nullptr, nullptr),
                           what);
        // The loop keeps reading commands until something other than an event report arrives. Each
        // event report in between is acknowledged and skipped.
        for (;;) {
            T_DIMSE_Message message{};
            T_ASC_PresentationContextID context = 0;
            DcmDataset* detail = nullptr;
            // In DCMTK's non-blocking mode the call waits for a command at most dimseTimeout()
            // seconds.
            association_.check(DIMSE_receiveCommand(association_.get(), DIMSE_NONBLOCKING,
                                                    association_.dimseTimeout(), &context, &message, &detail),
                               what);
            // The status detail data set that DCMTK allocates is not used, so it is freed straight
            // away.
            delete detail;
            if (message.CommandField == DIMSE_N_EVENT_REPORT_RQ) {
                acknowledgeEvent(message, context);
                continue;
            }
            Response response;
            T_DIMSE_DataSetType dataSetType = DIMSE_DATASET_NULL;
            // A response to a different request, or any other command, ends the exchange.
            if (!answers(request, message, response, dataSetType))
                throw StationError(StationError::NetworkError,
                                   QStringLiteral("DICOM print on %1: unexpected answer to %2")
                                       .arg(association_.peer().describe(), QString::fromLatin1(what)));
            // A data set announced by the response must be read before the next command, or the
            // message stream falls out of step. The status is tested only after that read.
            if (dataSetType != DIMSE_DATASET_NULL) {
                DcmDataset* received = nullptr;
                association_.check(DIMSE_receiveDataSetInMemory(association_.get(), DIMSE_NONBLOCKING,
                                                                association_.dimseTimeout(), &context, &received,
                                                                nullptr, nullptr),
                                   what);
                response.dataset.reset(received);
            }
            if (isFailure(response.status))
                throw StationError(StationError::FailureStatus,
                                   QStringLiteral("DICOM print on %1: the printer refused %2 (status 0x%3)")
                                       .arg(association_.peer().describe(), QString::fromLatin1(what))
                                       .arg(response.status, 4, 16, QLatin1Char('0')));
            return response;
        }
    }

private:
    static DIC_US& idOf(T_DIMSE_Message& request)
    {
        // The default case serves N-DELETE. Only the four N-requests built in this file reach
        // here.
        switch (request.CommandField) {
        case DIMSE_N_CREATE_RQ: return request.msg.NCreateRQ.MessageID;
        case DIMSE_N_SET_RQ: return request.msg.NSetRQ.MessageID;
        case DIMSE_N_ACTION_RQ: return request.msg.NActionRQ.MessageID;
        default: return request.msg.NDeleteRQ.MessageID;
        }
    }

    // Whether message is the response to request; fills status and data set type.
    static bool answers(const T_DIMSE_Message& request, const T_DIMSE_Message& message, Response& response,
                        T_DIMSE_DataSetType& dataSetType)
    {
        switch (message.CommandField) {
        case DIMSE_N_CREATE_RSP:
            // N-CREATE checks the command kind and the ID before filling anything. The other cases
            // fill status and type first, but a false result makes run() throw, so those values
            // are never used.
            if (request.CommandField != DIMSE_N_CREATE_RQ
                || message.msg.NCreateRSP.MessageIDBeingRespondedTo != request.msg.NCreateRQ.MessageID)
                return false;
            response.status = message.msg.NCreateRSP.DimseStatus;
            // Without the option bit the UID stays empty, and create() rejects the answer.
            if (message.msg.NCreateRSP.opts & O_NCREATE_AFFECTEDSOPINSTANCEUID)
                response.affectedInstance = message.msg.NCreateRSP.AffectedSOPInstanceUID;
            dataSetType = message.msg.NCreateRSP.DataSetType;
            return true;
        case DIMSE_N_SET_RSP:
            response.status = message.msg.NSetRSP.DimseStatus;
            dataSetType = message.msg.NSetRSP.DataSetType;
            return request.CommandField == DIMSE_N_SET_RQ
                   && message.msg.NSetRSP.MessageIDBeingRespondedTo == request.msg.NSetRQ.MessageID;
        case DIMSE_N_ACTION_RSP:
            response.status = message.msg.NActionRSP.DimseStatus;
            dataSetType = message.msg.NActionRSP.DataSetType;
            return request.CommandField == DIMSE_N_ACTION_RQ
                   && message.msg.NActionRSP.MessageIDBeingRespondedTo == request.msg.NActionRQ.MessageID;
        case DIMSE_N_DELETE_RSP:
            response.status = message.msg.NDeleteRSP.DimseStatus;
            dataSetType = message.msg.NDeleteRSP.DataSetType;
            return request.CommandField == DIMSE_N_DELETE_RQ
                   && message.msg.NDeleteRSP.MessageIDBeingRespondedTo == request.msg.NDeleteRQ.MessageID;
        default:
            return false;
        }
    }

    // Success and warnings (0xB...: the printer adjusted a value; 0x0107 and
    // 0x0116: it ignored or adjusted an attribute) let the film go on.
    static bool isFailure(DIC_US status)
    {
        // For example, 0x0000, 0xB600, 0x0107 and 0x0116 let the film go on, while 0x0110 or
        // 0xC600 throw FailureStatus.
        return status != STATUS_Success && (status & 0xF000) != 0xB000 && status != 0x0107 && status != 0x0116;
    }

    void acknowledgeEvent(const T_DIMSE_Message& event, T_ASC_PresentationContextID context)
    {
        // The event's data set has to be read off the stream before the acknowledgement can be
        // sent; its contents are discarded.
        if (event.msg.NEventReportRQ.DataSetType != DIMSE_DATASET_NULL) {
            DcmDataset* information = nullptr;
            association_.check(DIMSE_receiveDataSetInMemory(association_.get(), DIMSE_NONBLOCKING,
                                                            association_.dimseTimeout(), &context, &information,
                                                            nullptr, nullptr),
                               "N-EVENT-REPORT");
            delete information;
        }
        // The acknowledgement echoes the event's class UID, instance UID and event type, reports
        // success, and carries no data set.
        T_DIMSE_Message answer{};
        answer.CommandField = DIMSE_N_EVENT_REPORT_RSP;
        T_DIMSE_N_EventReportRSP& rsp = answer.msg.NEventReportRSP;
        rsp.MessageIDBeingRespondedTo = event.msg.NEventReportRQ.MessageID;
        OFStandard::strlcpy(rsp.AffectedSOPClassUID, event.msg.NEventReportRQ.AffectedSOPClassUID,
                            sizeof(rsp.AffectedSOPClassUID));
        OFStandard::strlcpy(rsp.AffectedSOPInstanceUID, event.msg.NEventReportRQ.AffectedSOPInstanceUID,
                            sizeof(rsp.AffectedSOPInstanceUID));
        rsp.DimseStatus = STATUS_Success;
        rsp.DataSetType = DIMSE_DATASET_NULL;
        rsp.EventTypeID = event.msg.NEventReportRQ.EventTypeID;
        rsp.opts = O_NEVENTREPORT_AFFECTEDSOPCLASSUID | O_NEVENTREPORT_AFFECTEDSOPINSTANCEUID
                   | O_NEVENTREPORT_EVENTTYPEID;
        // The acknowledgement goes back on the context the event arrived on, which is not
        // necessarily context_.
        association_.check(DIMSE_sendMessageUsingMemoryData(association_.get(), context, &answer, nullptr, nullptr,
                                                            nullptr, nullptr),
                           "N-EVENT-REPORT");
    }

    Association& association_;
    T_ASC_PresentationContextID context_;
};

void putString(DcmItem& item, const DcmTagKey& key, const QString& value)
{
    // toLatin1 turns each character outside Latin-1 into "?", and the value is written with the
    // DCMTK default of replacing an existing element.
    item.putAndInsertString(key, value.toLatin1().constData());
}

// The image box content: the displayed picture as 8-bit MONOCHROME2.
std::unique_ptr<DcmItem> greyscaleImageItem(const ToolkitImage& image)
{
    // The displayed copy's pixels are read as 8-bit samples through frame8(), with either one
    // sample or three RGB samples per pixel.
    const ToolkitImage shown = image.displayedCopy();
    const ToolkitPixels p = shown.pixels();
    // The product is formed in size_t so that a large width × height does not overflow int.
    const std::size_t count = std::size_t(p.width) * p.height;
    std::vector<Uint8> grey(count);
    const quint8* samples = p.frame8();
    for (std::size_t i = 0; i < count; ++i) {
        if (p.samplesPerPixel == 3) {
            const quint8* rgb = samples + i * 3;
            // The weights are luma factors in thousandths, and +500 rounds the result. For
            // example, (255,0,0) gives (76245+500)/1000 = 76.
            grey[i] = Uint8((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000);
        } else {
            grey[i] = samples[i];
        }
    }
    auto item = std::make_unique<DcmItem>();
    item->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    item->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    item->putAndInsertUint16(DCM_Rows, Uint16(p.height));
    item->putAndInsertUint16(DCM_Columns, Uint16(p.width));
    // "1\\1" is the backslash-separated pair of row and column ratio, meaning square pixels.
    item->putAndInsertString(DCM_PixelAspectRatio, "1\\1");
    // These descriptors match the grey buffer: one unsigned 8-bit sample per pixel, with all 8
    // bits stored and the high bit at 7.
    item->putAndInsertUint16(DCM_BitsAllocated, 8);
    item->putAndInsertUint16(DCM_BitsStored, 8);
    item->putAndInsertUint16(DCM_HighBit, 7);
    item->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // Once inserted, the item owns pixelData. If either step fails it was never handed over, so it
    // is deleted here. Short-circuiting means insert is not tried when the copy failed.
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->setVR(EVR_OB);
    if (pixelData->putUint8Array(grey.data(), unsigned(count)).bad() || item->insert(pixelData, OFTrue).bad()) {
        delete pixelData;
        throw StationError(StationError::OutOfMemory, QStringLiteral("No memory for the pixels of the film"));
    }
    return item;
}

void setRequested(T_DIMSE_Message& message, T_DIMSE_Command command, const char* sopClass, const OFString& instance)
{
    // Sets the command and copies the requested class and instance UIDs, which strlcpy truncates
    // to DIC_UI. Only N-SET carries a data set.
    message.CommandField = command;
    auto copy = [&](DIC_UI& cls, DIC_UI& inst) {
        OFStandard::strlcpy(cls, sopClass, sizeof(DIC_UI));
        OFStandard::strlcpy(inst, instance.c_str(), sizeof(DIC_UI));
    };
    switch (command) {
    case DIMSE_N_SET_RQ:
        copy(message.msg.NSetRQ.RequestedSOPClassUID, message.msg.NSetRQ.RequestedSOPInstanceUID);
        message.msg.NSetRQ.DataSetType = DIMSE_DATASET_PRESENT;
        break;
    case DIMSE_N_ACTION_RQ:
        copy(message.msg.NActionRQ.RequestedSOPClassUID, message.msg.NActionRQ.RequestedSOPInstanceUID);
        message.msg.NActionRQ.DataSetType = DIMSE_DATASET_NULL;
        message.msg.NActionRQ.ActionTypeID = 1;  // print
        break;
    // Every command other than N-SET and N-ACTION is written into the N-DELETE member.
    default:
        copy(message.msg.NDeleteRQ.RequestedSOPClassUID, message.msg.NDeleteRQ.RequestedSOPInstanceUID);
        message.msg.NDeleteRQ.DataSetType = DIMSE_DATASET_NULL;
        break;
    }
}

// N-CREATE of a print object; returns the instance UID the printer gave it.
OFString create(NormalizedExchange& exchange, const char* sopClass, DcmDataset& attributes, const char* what,
                std::unique_ptr<DcmDataset>* answer = nullptr)
{
    // With opts at 0 no instance UID is sent, so the printer assigns one and returns it in its
    // answer. Value-initialising the request zeroes the unused fields.
    T_DIMSE_Message request{};
    request.CommandField = DIMSE_N_CREATE_RQ;
    OFStandard::strlcpy(request.msg.NCreateRQ.AffectedSOPClassUID, sopClass, sizeof(DIC_UI));
    request.msg.NCreateRQ.DataSetType = DIMSE_DATASET_PRESENT;
    request.msg.NCreateRQ.opts = 0;
    NormalizedExchange::Response response = exchange.run(request, &attributes, what);
    // The later N-SET, N-ACTION and N-DELETE requests address the object by this UID, so an answer
    // without one is refused.
    if (response.affectedInstance.empty())
        throw StationError(StationError::NetworkError,
                           QStringLiteral("DICOM print: the printer gave no instance UID in its answer to %1")
                               .arg(QString::fromLatin1(what)));
    // Only the film box passes answer, because it needs the printer's data set to find its image
    // box.
    if (answer)
        *answer = std::move(response.dataset);
    return response.affectedInstance;
}

}  // namespace

// A session exists only once its film session has been created. Its association offers the print
// meta SOP class with uncompressed syntaxes, and every exchange uses the context accepted for that
// class.
struct PrintClient::Session {
    Association association;
    T_ASC_PresentationContextID context = 0;
    OFString filmSession;

    Session(const DicomPeer& peer, const NetworkTimeouts& timeouts)
        : association(peer, timeouts, {{UID_BasicGrayscalePrintManagementMetaSOPClass, Association::uncompressedSyntaxes()}},
                      QStringLiteral("print"))
    {
        context = association.acceptedContext(UID_BasicGrayscalePrintManagementMetaSOPClass);
    }
};

// The timeouts are bounded here, so an out-of-range value takes its default before any association
// is opened.
PrintClient::PrintClient(DicomPeer peer, NetworkTimeouts timeouts)
    : peer_(std::move(peer)), timeouts_(timeouts.bounded())
{
}

PrintClient::~PrintClient() = default;

void PrintClient::setFilmBoxAttribute(ToolkitTag tag, const QString& value)
{
    // Setting a tag that is already listed replaces its value and keeps its place; a new tag is
    // appended. These values are written after the fixed film box attributes and replace them when
    // the tags coincide.
    for (auto& attribute : filmBoxAttributes_) {
        if (attribute.first == tag) {
            attribute.second = value;
            return;
        }
    }
    filmBoxAttributes_.append({tag, value});
}

void PrintClient::open()
{
    // A second open() while a session exists does nothing.
    if (session_)
        return;
    toolkit::ensureNetworkReady();
    // session_ is set only after the film session has been created. If negotiation or the N-CREATE
    // throws, the local session and its association are destroyed and the client stays closed.
    auto session = std::make_unique<Session>(peer_, timeouts_);
    NormalizedExchange exchange(session->association, session->context);
    DcmDataset attributes;
    // NumberOfCopies is an IS value, so it is written as text.
    attributes.putAndInsertString(DCM_NumberOfCopies, "1");
    session->filmSession = create(exchange, UID_BasicFilmSessionSOPClass, attributes, "N-CREATE film session");
    session_ = std::move(session);
}

void PrintClient::printImage(const ToolkitImage& image)
{
    if (!session_)
        throw StationError(StationError::InvalidCall, QStringLiteral("DICOM print: the print client is not open"));
    NormalizedExchange exchange(session_->association, session_->context);

    DcmDataset filmBox;
    putString(filmBox, DCM_ImageDisplayFormat, displayFormat_);
    putString(filmBox, DCM_FilmOrientation, orientation_);
    // FilmSizeID is left out when no size was set.
    if (!filmSizeId_.isEmpty())
        putString(filmBox, DCM_FilmSizeID, filmSizeId_);
    for (const auto& [tag, value] : filmBoxAttributes_)
        putString(filmBox, DcmTagKey(tag.group, tag.element), value);
    // After insertSequenceItem the film box owns the reference item.
    auto* reference = new DcmItem;
    reference->putAndInsertString(DCM_ReferencedSOPClassUID, UID_BasicFilmSessionSOPClass);
    reference->putAndInsertString(DCM_ReferencedSOPInstanceUID, session_->filmSession.c_str());
    filmBox.insertSequenceItem(DCM_ReferencedFilmSessionSequence, reference);
    std::unique_ptr<DcmDataset> created;
    const OFString box = create(exchange, UID_BasicFilmBoxSOPClass, filmBox, "N-CREATE film box", &created);

    // The printer names the film box's image boxes in its answer.
    OFString imageBox;
    DcmItem* boxItem = nullptr;
    // Only the first item of ReferencedImageBoxSequence is used, and it is filled at
    // ImageBoxPosition 1. A missing data set, sequence, item or UID throws NetworkError.
    if (!created || created->findAndGetSequenceItem(DCM_ReferencedImageBoxSequence, boxItem, 0).bad() || !boxItem
        || boxItem->findAndGetOFString(DCM_ReferencedSOPInstanceUID, imageBox).bad() || imageBox.empty())
        throw StationError(StationError::NetworkError,
                           QStringLiteral("DICOM print on %1: the film box holds no image box").arg(peer_.describe()));

    DcmDataset content;
    content.putAndInsertUint16(DCM_ImageBoxPosition, 1);
    // release() hands the item over to content, which then owns it.
    content.insertSequenceItem(DCM_BasicGrayscaleImageSequence, greyscaleImageItem(image).release());
    T_DIMSE_Message set{};
    setRequested(set, DIMSE_N_SET_RQ, UID_BasicGrayscaleImageBoxSOPClass, imageBox);
    exchange.run(set, &content, "N-SET image box");

    T_DIMSE_Message print{};
    setRequested(print, DIMSE_N_ACTION_RQ, UID_BasicFilmBoxSOPClass, box);
    // If any step from here on throws, the film box is left on the printer and the session stays
    // open.
    exchange.run(print, nullptr, "N-ACTION print film box");

    T_DIMSE_Message remove{};
    setRequested(remove, DIMSE_N_DELETE_RQ, UID_BasicFilmBoxSOPClass, box);
    exchange.run(remove, nullptr, "N-DELETE film box");
}

void PrintClient::close()
{
    // close() on a client that is not open does nothing.
    if (!session_)
        return;
    // session_ is emptied first, so the client counts as closed even if the N-DELETE throws. In
    // that case release() is never reached and the local session is destroyed.
    std::unique_ptr<Session> session = std::move(session_);
    NormalizedExchange exchange(session->association, session->context);
    T_DIMSE_Message remove{};
    setRequested(remove, DIMSE_N_DELETE_RQ, UID_BasicFilmSessionSOPClass, session->filmSession);
    exchange.run(remove, nullptr, "N-DELETE film session");
    session->association.release();
}

}  // namespace station
