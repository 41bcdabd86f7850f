#pragma once

#include "dicom_toolkit/internal/ByteSource.h"
#include "dicom_toolkit/internal/Dcmtk.h"

#include <QByteArray>
#include <algorithm>

namespace station::toolkit {

// DCMTK reads bytes through these, from a file (piece by piece, where they
// are needed) or from memory. Unlike DCMTK's own streams they can hand out a
// factory over the same bytes: the parser skips long values and loads them
// afterwards (the pixel data straight into the image's store), and a data set
// being sent reads its pixel data from where the image holds it, block by block.
class SourceProducer : public DcmProducer {
public:
    SourceProducer(ByteSourcePtr source, offile_off_t offset)
        : source_(std::move(source)), size_(source_->size()), position_(std::min<offile_off_t>(offset, size_))
    {
    }
    OFBool good() const override { return OFTrue; }
    OFCondition status() const override { return EC_Normal; }
    OFBool eos() override { return position_ >= size_; }
    offile_off_t avail() override { return size_ - position_; }
    offile_off_t read(void* buffer, offile_off_t length) override
    {
        const offile_off_t wanted = std::min(length, avail());
        offile_off_t n = 0;
        try {
            n = source_->read(position_, buffer, wanted);
        } catch (const std::exception&) {
            n = 0;
        }
        position_ += n;
        if (n < wanted)
            size_ = position_;  // a file that shrank meanwhile simply ends here
        return n;
    }
    offile_off_t skip(offile_off_t length) override
    {
        const offile_off_t n = std::min(length, avail());
        position_ += n;
        return n;
    }
    void putback(offile_off_t length) override { position_ -= std::min(length, position_); }

private:
    ByteSourcePtr source_;
    offile_off_t size_;
    offile_off_t position_;
};

// The producer must exist before DcmInputStream's constructor takes its address.
struct SourceProducerHolder {
    SourceProducer producer;
};

class SourceStream : private SourceProducerHolder, public DcmInputStream {
public:
    SourceStream(const ByteSourcePtr& source, offile_off_t offset)
        : SourceProducerHolder{SourceProducer(source, offset)}, DcmInputStream(&producer), source_(source), offset_(offset)
    {
    }
    DcmInputStreamFactory* newFactory() const override;

private:
    ByteSourcePtr source_;
    offile_off_t offset_;
};

class SourceStreamFactory : public DcmInputStreamFactory {
public:
    SourceStreamFactory(ByteSourcePtr source, offile_off_t offset) : source_(std::move(source)), offset_(offset) {}
    DcmInputStream* create() const override { return new SourceStream(source_, offset_); }
    DcmInputStreamFactory* clone() const override { return new SourceStreamFactory(*this); }
    DcmInputStreamFactoryType ident() const override { return DFT_DcmInputFileStreamFactory; }

private:
    ByteSourcePtr source_;
    offile_off_t offset_;
};

inline DcmInputStreamFactory* SourceStream::newFactory() const
{
    return new SourceStreamFactory(source_, offset_ + tell());
}

// Bytes in memory (shared, not copied).
class MemoryStreamFactory : public SourceStreamFactory {
public:
    MemoryStreamFactory(const QByteArray& data, offile_off_t offset)
        : SourceStreamFactory(ByteSource::memory(data, QStringLiteral("data in memory")), offset)
    {
    }
};

}  // namespace station::toolkit
