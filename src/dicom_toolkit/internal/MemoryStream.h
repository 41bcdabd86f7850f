#pragma once

#include "dicom_toolkit/internal/Dcmtk.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace station::toolkit {

// DCMTK reads from memory through these. Unlike DCMTK's own buffer stream
// they can hand out a factory: the parser skips long values and loads them
// afterwards, and a data set being sent reads its pixel data straight from
// where the image holds it, block by block.
class MemoryProducer : public DcmProducer {
public:
    MemoryProducer(QByteArray data, offile_off_t offset)
        : data_(std::move(data)), position_(std::min<offile_off_t>(offset, data_.size()))
    {
    }
    OFBool good() const override { return OFTrue; }
    OFCondition status() const override { return EC_Normal; }
    OFBool eos() override { return position_ >= data_.size(); }
    offile_off_t avail() override { return data_.size() - position_; }
    offile_off_t read(void* buffer, offile_off_t length) override
    {
        const offile_off_t n = std::min(length, avail());
        std::memcpy(buffer, data_.constData() + position_, std::size_t(n));
        position_ += n;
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
    QByteArray data_;
    offile_off_t position_;
};

// The producer must exist before DcmInputStream's constructor takes its address.
struct MemoryProducerHolder {
    MemoryProducer producer;
};

class MemoryStream : private MemoryProducerHolder, public DcmInputStream {
public:
    MemoryStream(const QByteArray& data, offile_off_t offset)
        : MemoryProducerHolder{MemoryProducer(data, offset)}, DcmInputStream(&producer), data_(data), offset_(offset)
    {
    }
    DcmInputStreamFactory* newFactory() const override;

private:
    QByteArray data_;
    offile_off_t offset_;
};

class MemoryStreamFactory : public DcmInputStreamFactory {
public:
    MemoryStreamFactory(const QByteArray& data, offile_off_t offset) : data_(data), offset_(offset) {}
    DcmInputStream* create() const override { return new MemoryStream(data_, offset_); }
    DcmInputStreamFactory* clone() const override { return new MemoryStreamFactory(*this); }
    DcmInputStreamFactoryType ident() const override { return DFT_DcmInputFileStreamFactory; }

private:
    QByteArray data_;
    offile_off_t offset_;
};

inline DcmInputStreamFactory* MemoryStream::newFactory() const
{
    return new MemoryStreamFactory(data_, offset_ + tell());
}


}  // namespace station::toolkit
