#include "dicom_toolkit/StorageSend.h"

#include "core/StationError.h"
#include "dicom_toolkit/internal/Association.h"
#include "dicom_toolkit/internal/ImageData.h"
#include "dicom_toolkit/internal/MemoryStream.h"

#include <dcmtk/dcmnet/diutil.h>

#include <algorithm>
#include <memory>

namespace station {

using toolkit::Association;

namespace {

// The data set as it leaves: the image's attributes with the pixel data the
// store holds (the data set itself never keeps it). The pixel data element
// reads its value block by block from the store while it is sent, instead of
// holding a copy of a whole detector image; the image outlives the data set.
std::unique_ptr<DcmDataset> outgoingDataset(const ToolkitImage::Data& image)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the store holds its samples in host byte order");
    auto dataset = std::make_unique<DcmDataset>(image.dataset());
    const toolkit::PixelStore& pixels = image.pixels;
    if (pixels.isEmpty())
        return dataset;
    auto* element = new DcmPixelData(DCM_PixelData);
    element->setVR(pixels.isWide() ? EVR_OW : EVR_OB);
    OFCondition put;
    if (pixels.bytes() % 2 == 0 && pixels.bytes() <= 0xFFFFFFF0u) {
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(pixels.data()),
                                                        qsizetype(pixels.bytes()));
        put = element->createValueFromTempFile(new toolkit::MemoryStreamFactory(view, 0), Uint32(pixels.bytes()),
                                               EBO_LittleEndian);
    } else {
        // An odd number of bytes needs its pad byte: a copy of its own.
        put = element->putUint8Array(pixels.data(), unsigned(pixels.bytes()));
    }
    if (put.bad() || dataset->insert(element, OFTrue).bad()) {
        delete element;
        throw StationError(StationError::OutOfMemory, QStringLiteral("No memory for the pixel data to send"));
    }
    return dataset;
}

// The image's own transfer syntax, when the pixel data can be written in it
// as the image holds it; "" otherwise.
std::string ownSyntax(const ToolkitImage::Data& image)
{
    OFString own;
    image.file->getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, own);
    if (own.empty())
        own = DcmXfer(image.dataset().getOriginalXfer()).getXferID();
    const DcmXfer syntax(own.c_str());
    const bool known = syntax.getXfer() != EXS_Unknown && *syntax.getXferID() != '\0';
    return known && !syntax.isEncapsulated() && syntax.getStreamCompression() == ESC_none ? syntax.getXferID()
                                                                                            : std::string();
}

QString text(const char* value)
{
    return QString::fromLatin1(value).trimmed();
}

}  // namespace

StorageOutcome StorageSend::send(const ToolkitImage& image, const DicomPeer& peer, const NetworkTimeouts& timeouts)
{
    try {
        const ToolkitImage::Data& data = image.data();
        const QString sopClass = image.sopClassUid();
        const QString instance = image.instanceUid();
        if (sopClass.isEmpty() || instance.isEmpty())
            throw StationError(StationError::InvalidCall,
                               QStringLiteral("DICOM storage to %1: the image has no SOP class or instance UID")
                                   .arg(peer.describe()));
        const std::string abstractSyntax = sopClass.toStdString();
        // The own syntax in a context of its own, so that the node cannot
        // prefer another one of the same context over it.
        const std::string own = ownSyntax(data);
        std::vector<Association::Context> contexts;
        std::vector<std::string> preferred;
        if (!own.empty()) {
            contexts.push_back({abstractSyntax, {own}});
            preferred.push_back(own);
        }
        contexts.push_back({abstractSyntax, Association::uncompressedSyntaxes()});
        for (const std::string& uncompressed : Association::uncompressedSyntaxes())
            preferred.push_back(uncompressed);
        std::unique_ptr<DcmDataset> dataset = outgoingDataset(data);

        Association association(peer, timeouts, contexts, QStringLiteral("storage"));
        const T_ASC_PresentationContextID context = association.acceptedContext(abstractSyntax, preferred);

        T_DIMSE_C_StoreRQ request{};
        request.MessageID = association.nextMessageId();
        OFStandard::strlcpy(request.AffectedSOPClassUID, abstractSyntax.c_str(), sizeof(request.AffectedSOPClassUID));
        OFStandard::strlcpy(request.AffectedSOPInstanceUID, instance.toLatin1().constData(),
                            sizeof(request.AffectedSOPInstanceUID));
        request.DataSetType = DIMSE_DATASET_PRESENT;
        request.Priority = DIMSE_PRIORITY_MEDIUM;
        T_DIMSE_C_StoreRSP response{};
        DcmDataset* detail = nullptr;
        const OFCondition result =
            DIMSE_storeUser(association.get(), context, &request, nullptr, dataset.get(), nullptr, nullptr,
                            DIMSE_NONBLOCKING, association.dimseTimeout(), &response, &detail);
        delete detail;
        association.check(result, "C-STORE");
        association.release();

        StorageOutcome outcome;
        outcome.status = response.DimseStatus;
        if (!StorageOutcome::statusCountsAsStored(response.DimseStatus)) {
            outcome.result = StationError::FailureStatus;
            outcome.description = QStringLiteral("DICOM storage of %1 to %2: the node answered 0x%3 (%4)")
                                      .arg(instance, peer.describe())
                                      .arg(response.DimseStatus, 4, 16, QLatin1Char('0'))
                                      .arg(text(DU_cstoreStatusString(response.DimseStatus)));
        } else if (response.DimseStatus != STATUS_Success) {
            outcome.description = QStringLiteral("DICOM storage of %1 to %2: stored with warning 0x%3 (%4)")
                                      .arg(instance, peer.describe())
                                      .arg(response.DimseStatus, 4, 16, QLatin1Char('0'))
                                      .arg(text(DU_cstoreStatusString(response.DimseStatus)));
        }
        return outcome;
    } catch (const StationError& e) {
        return StorageOutcome{e.number(), 0, e.description()};
    } catch (const std::bad_alloc&) {
        return StorageOutcome{StationError::OutOfMemory, 0,
                              QStringLiteral("DICOM storage to %1: out of memory").arg(peer.describe())};
    }
}

}  // namespace station
