#pragma once

#include <QByteArray>
#include <hpdf.h>

namespace kassolto::bench {

// The finished libharu document as the bytes of its file, and the document freed; empty when
// libharu could not write it.
inline QByteArray haruDocumentBytes(HPDF_Doc pdf) {
    QByteArray bytes;
    if (HPDF_SaveToStream(pdf) == HPDF_OK) {
        bytes.resize(static_cast<qsizetype>(HPDF_GetStreamSize(pdf)));
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
        HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
        bytes.resize(static_cast<qsizetype>(size));
    }
    HPDF_Free(pdf);
    return bytes;
}

}  // namespace kassolto::bench
