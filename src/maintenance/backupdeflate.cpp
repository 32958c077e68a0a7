#include "backupdeflate.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <zlib.h>

namespace notella
{

namespace
{

// Deflate looks back at most this far: a piece primed with it compresses as if
// the stream had never been cut.
constexpr qint64 kWindow = 32 * 1024;

QString changedText()
{
    return QStringLiteral("Die Datei wurde während der Sicherung verändert");
}

// Reads up to length bytes (all of the rest when length < 0) into buffer at offset.
qint64 readInto(QFile &file, QByteArray &buffer, qint64 at, qint64 length)
{
    qint64 total = 0;
    for (;;) {
        qint64 want = length >= 0 ? length - total : qint64(1) << 20;
        if (want == 0)
            break;
        if (buffer.size() < at + total + want)
            buffer.resize(at + total + want);
        const qint64 n = file.read(buffer.data() + at + total, want);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
    }
    buffer.resize(at + total);
    return total;
}

// Whether samples spread over the data come out no smaller at a quick level: then
// every level would store it too, as Deflate's stored blocks.
bool incompressible(z_stream &probe, const Bytef *data, qint64 length)
{
    constexpr qint64 kSample = 16 * 1024;
    constexpr int kSamples = 4;
    if (length < kSamples * kSample)
        return false;
    Bytef out[kSample + 1024];
    for (int i = 0; i < kSamples; ++i) {
        deflateReset(&probe);
        probe.next_in = const_cast<Bytef *>(data + (length - kSample) * i / (kSamples - 1));
        probe.avail_in = uInt(kSample);
        probe.next_out = out;
        probe.avail_out = uInt(sizeof(out));
        if (deflate(&probe, Z_FINISH) != Z_STREAM_END || qint64(probe.total_out) < kSample)
            return false;
    }
    return true;
}

} // namespace

ParallelDeflater::ParallelDeflater(const std::vector<File> &files, int level, int threads, qint64 pieceSize)
    : m_files(files), m_level(level)
{
    // Every piece but a file's last is full-sized and longer than the window, so
    // the bytes that prime a piece always lie inside the piece before it.
    pieceSize = std::max(pieceSize, 2 * kWindow);
    m_firstJob.reserve(files.size() + 1);
    for (size_t i = 0; i < files.size(); ++i) {
        m_firstJob.push_back(int(m_jobs.size()));
        const qint64 pieces = std::max<qint64>(1, (files[i].size + pieceSize - 1) / pieceSize);
        for (qint64 k = 0; k < pieces; ++k) {
            Job job;
            job.file = int(i);
            job.offset = k * pieceSize;
            job.length = pieceSize;
            job.last = k == pieces - 1;
            m_jobs.push_back(std::move(job));
        }
    }
    m_firstJob.push_back(int(m_jobs.size()));

    if (threads <= 0)
        threads = std::max(1, QThread::idealThreadCount());
    m_ahead = size_t(2 * threads + 2);
    threads = int(std::min<size_t>(size_t(threads), std::max<size_t>(1, m_jobs.size())));
    for (int i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

ParallelDeflater::~ParallelDeflater()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread &t : m_workers)
        t.join();
}

void ParallelDeflater::work()
{
    // Raw Deflate (negative window bits): the ZIP entry carries no zlib header. One stream
    // at the level asked for, one that stores, one quick one that samples a piece.
    Streams streams;
    const bool ready = deflateInit2(&streams.best, m_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK &&
                       deflateInit2(&streams.store, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK &&
                       deflateInit2(&streams.probe, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock,
                       [this] { return m_stop || m_next >= m_jobs.size() || m_next < m_taken + m_ahead; });
        if (m_stop || m_next >= m_jobs.size())
            break;
        Job &job = m_jobs[m_next++];
        lock.unlock();
        if (ready)
            deflatePiece(job, streams);
        else
            job.piece.error = QStringLiteral("zu wenig Arbeitsspeicher");
        lock.lock();
        job.done = true;
        m_changed.notify_all();
    }
    lock.unlock();
    deflateEnd(&streams.best);
    deflateEnd(&streams.store);
    deflateEnd(&streams.probe);
}

void ParallelDeflater::deflatePiece(Job &job, Streams &streams)
{
    Piece &piece = job.piece;
    QFile file(m_files[size_t(job.file)].path);
    if (!file.open(QIODevice::ReadOnly)) {
        piece.error = file.errorString();
        return;
    }
    const qint64 dictStart = std::max<qint64>(0, job.offset - kWindow);
    if (dictStart > 0 && !file.seek(dictStart)) {
        piece.error = file.errorString();
        return;
    }
    QByteArray in;
    const qint64 dictLength = readInto(file, in, 0, job.offset - dictStart);
    const qint64 n = dictLength < 0 ? -1 : readInto(file, in, dictLength, job.last ? -1 : job.length);
    if (n < 0) {
        piece.error = file.errorString();
        return;
    }
    file.close();
    const auto *bytes = reinterpret_cast<const Bytef *>(in.constData());
    job.dictLength = dictLength;
    job.dictCrc = quint32(crc32(0, bytes, uInt(dictLength)));
    job.tailLength = std::min(n, kWindow);
    job.tailCrc = quint32(crc32(0, bytes + dictLength + n - job.tailLength, uInt(job.tailLength)));
    piece.read = n;
    piece.crc = quint32(crc32_z(0, bytes + dictLength, size_t(n)));

    // Noise (pictures, encrypted pages) gains nothing at any level, and a searching
    // level would only spend its time finding that out: such a piece is stored as it is.
    z_stream *stream = incompressible(streams.probe, bytes + dictLength, n) ? &streams.store : &streams.best;
    deflateReset(stream);
    if (dictLength > 0 && stream == &streams.best)
        deflateSetDictionary(stream, bytes, uInt(dictLength));
    stream->next_in = const_cast<Bytef *>(bytes + dictLength);
    stream->avail_in = uInt(n);
    // A piece that is not the last ends with an empty stored block, which brings the
    // stream to a byte boundary without ending it, so the next piece can follow.
    const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
    QByteArray &out = piece.data;
    out.resize(qsizetype(deflateBound(stream, uLong(n)) + 64));
    qint64 produced = 0;
    for (;;) {
        stream->next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        stream->avail_out = uInt(out.size() - produced);
        const int rc = deflate(stream, flush);
        produced = out.size() - stream->avail_out;
        if (rc == Z_STREAM_ERROR) {
            piece.error = QStringLiteral("Fehler beim Komprimieren");
            return;
        }
        if (job.last ? rc == Z_STREAM_END : (stream->avail_in == 0 && stream->avail_out > 0))
            break;
        out.resize(out.size() + out.size() / 2 + 4096);
    }
    out.resize(produced);
}

ParallelDeflater::Piece ParallelDeflater::take(int file, int piece)
{
    const size_t j = size_t(m_firstJob[size_t(file)] + piece);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_jobs[j].done; });
    Job &job = m_jobs[j];
    Piece result;
    if (job.taken) {
        result.error = QStringLiteral("Datei mehrfach gelesen");
        return result;
    }
    result = std::move(job.piece);
    job.taken = true;
    m_taken = std::max(m_taken, j + 1);
    lock.unlock();
    m_changed.notify_all();

    // The pieces join up only if each one read the bytes before it as the piece before read them.
    if (result.error.isEmpty()) {
        if (!job.last && result.read != job.length)
            result.error = changedText();
        else if (piece > 0 &&
                 (m_jobs[j - 1].tailLength != job.dictLength || m_jobs[j - 1].tailCrc != job.dictCrc))
            result.error = changedText();
    }
    return result;
}

} // namespace notella
