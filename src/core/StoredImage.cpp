#include "core/StoredImage.h"

#include "core/DatabaseFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace tv {

namespace {

// An unnamed file only this process can reach; -1 when the folder takes none.
int openPrivateFile(const QString& folder)
{
    if (folder.isEmpty())
        return -1;
    const QByteArray dir = QFile::encodeName(folder);
#ifdef O_TMPFILE
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    // File systems without unnamed files: a name that goes at once.
    QByteArray name = dir + "/.undo-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

} // namespace

TStoredImage::TView::~TView()
{
    if (m_mapping)
        ::munmap(m_mapping, m_size);
}

TStoredImage::TStoredImage(const QString& folder) : m_folder(folder), m_fd(openPrivateFile(folder)) {}

TStoredImage::~TStoredImage()
{
    closeFile();
}

void TStoredImage::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void TStoredImage::Write(const TApplicationList& list, std::vector<TWriteMark>* marks)
{
    m_size = 0;
    // After a full disk, the file is tried again.
    if (m_fd < 0)
        m_fd = openPrivateFile(m_folder);
    if (m_fd >= 0) {
        if (writeFile(list, marks))
            return;
        // A full disk must not cost the undo: memory takes this one.
        closeFile();
    }
    if (marks)
        marks->clear();
    TDatabaseFile::ImageInto(m_memory, list, false, marks);
    m_size = m_memory.size();
}

bool TStoredImage::writeFile(const TApplicationList& list, std::vector<TWriteMark>* marks)
{
    if (marks)
        marks->clear();
    m_memory = std::string();
    // Written over the previous image in place: its pages are reused.
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    try {
        TStreamWriter out = TStreamWriter::ToDescriptor(m_fd);
        out.setMarks(marks);
        TDatabaseFile::Write(list, out, false);
        out.flush();
        m_size = out.position();
    } catch (const std::exception&) {
        return false;
    }
    return ::ftruncate(m_fd, static_cast<off_t>(m_size)) == 0;
}

std::shared_ptr<const TStoredImage::TView> TStoredImage::View() const
{
    std::shared_ptr<TView> view(new TView);
    view->m_image = shared_from_this();
    view->m_size = m_size;
    if (m_fd < 0) {
        view->m_data = m_memory.data();
        return view;
    }
    if (m_size == 0)
        return view;
    void* mapped = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0);
    if (mapped != MAP_FAILED) {
        view->m_mapping = mapped;
        view->m_data = static_cast<const char*>(mapped);
        return view;
    }
    // Without a mapping the bytes are read into memory for the view's life.
    view->m_copy.resize(m_size);
    std::size_t done = 0;
    while (done < m_size) {
        const ssize_t n = ::pread(m_fd, view->m_copy.data() + done, m_size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("The undo information could not be read.");
        done += static_cast<std::size_t>(n);
    }
    view->m_data = view->m_copy.data();
    return view;
}

} // namespace tv
