// Files judged as opened, for ruxmenu-run: path walks from /, facts from the
// descriptor, private directories, new files that are never a link or a
// FIFO, the launch file's lock, and the user.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

// Walks paths component by component, reads facts about files, and makes, lists and removes
// directories and files. A path walk starts at / and reports each component to a callback together
// with its directory's facts; walk_from and follow_link call each other and share one Walk, so
// links are followed here and not by the kernel. Launch-file locks and directories are handed to
// later programs as descriptor numbers in environment variables, and the receiver compares device
// and inode before relying on such a number.
constexpr int LINK_LIMIT = 40;

void facts_of(const struct stat& status, FileFacts* facts) {
    facts->owner = status.st_uid;
    facts->mode = status.st_mode & 07777;
    facts->regular = S_ISREG(status.st_mode);
    facts->directory = S_ISDIR(status.st_mode);
    facts->link = S_ISLNK(status.st_mode);
    facts->links = static_cast<long>(status.st_nlink);
    facts->device = status.st_dev;
    facts->inode = status.st_ino;
}

// One Walk serves the whole path, nested links included: links counts across all of them, and
// walked is the path so far, as the callback sees it.
struct Walk {
    PathStep step;
    void* context;
    int links = 0;
    char walked[PATH_MAX];
};

// Walks text (a path, or a link's text) from directory fd at, whose facts
// are at_facts; the descriptor of where it ends in *end.
int walk_from(Walk* walk, int at, FileFacts at_facts, const char* text, int* end);

// Carries the walk on through a link's text. The count never goes back, so the 41st link of a walk
// gives ELOOP and a cycle of links ends.
int follow_link(Walk* walk, int at, const FileFacts& at_facts, const char* name, int* end) {
    if (++walk->links > LINK_LIMIT) return ELOOP;
    char target[PATH_MAX];
    ssize_t length = readlinkat(at, name, target, sizeof target - 1);
    if (length < 0) return errno;
    target[length] = '\0';
    if (target[0] != '/') {
        // The text goes on from the link's directory.
        char* last = strrchr(walk->walked, '/');
        // Drops the link's own name: with walked at /a/b and b linking to c, /a remains and the
        // walk goes on to /a/c. For /b the root slash stays.
        if (last != nullptr) last[last == walk->walked ? 1 : 0] = '\0';
        return walk_from(walk, at, at_facts, target, end);
    }
    int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return errno;
    struct stat status;
    FileFacts root_facts;
    fstat(root, &status);
    facts_of(status, &root_facts);
    // An absolute target starts over at the root, which platform_walk_path has already shown to
    // the callback.
    strcpy(walk->walked, "/");
    int error = walk_from(walk, root, root_facts, target + 1, end);
    close(root);
    return error;
}

// Opens each component relative to the directory before it, working on a duplicate so that the
// caller still owns at. At the end *end holds a descriptor the caller must close. A refusal by
// step also returns 0 but leaves *end alone, so callers set it to -1 first to tell the two apart.
int walk_from(Walk* walk, int at, FileFacts at_facts, const char* text, int* end) {
    int current = dup(at);
    if (current < 0) return errno;
    FileFacts current_facts = at_facts;
    for (const char* p = text; *p != '\0';) {
        while (*p == '/') p++;
        if (*p == '\0') break;
        const char* stop = strchr(p, '/');
        size_t length = stop != nullptr ? static_cast<size_t>(stop - p) : strlen(p);
        char name[NAME_MAX + 1];
        if (length > NAME_MAX) {
            close(current);
            return ENAMETOOLONG;
        }
        memcpy(name, p, length);
        name[length] = '\0';
        p += length;
        size_t used = strlen(walk->walked);
        // A name of ".." is not folded away: it is opened like any other and shows in walked, as
        // in /a/.. after /a.
        snprintf(walk->walked + used, sizeof walk->walked - used, "%s%s",
                 used > 0 && walk->walked[used - 1] != '/' ? "/" : "", name);
        // O_PATH with O_NOFOLLOW opens a link itself instead of failing, which is how facts.link
        // can be true below.
        int next = openat(current, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        if (next < 0 || fstat(next, &status) != 0) {
            int error = errno;
            if (next >= 0) close(next);
            close(current);
            return error;
        }
        FileFacts facts;
        facts_of(status, &facts);
        // The callback judges a link as an entry of its directory before its target is looked at.
        if (!walk->step(current_facts, facts, walk->walked, walk->context)) {
            close(next);
            close(current);
            return 0;
        }
        if (facts.link) {
            close(next);
            int target = -1;
            int error = follow_link(walk, current, current_facts, name, &target);
            close(current);
            // A refusal inside the link's path comes back as error 0 with target still -1, and
            // ends this walk too.
            if (error != 0 || target < 0) return error;
            current = target;
            // The target may lie in quite another directory, so the next component needs its
            // facts, not the link's.
            fstat(current, &status);
            facts_of(status, &current_facts);
            continue;
        }
        close(current);
        current = next;
        current_facts = facts;
    }
    *end = current;
    return 0;
}

// What is handed to submenus: the descriptor of the launch directory whose
// locks this run holds, in RUXMENU_LOCKS.
constexpr char LOCKS_NAME[] = "RUXMENU_LOCKS";

// A byte of the directory stands for each name: one lock per launch file.
off_t name_offset(const char* name) {
    unsigned long long hash = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; p++)
        hash = (hash ^ *p) * 1099511628211ull;
    // Dropping two bits keeps the offset from being negative in a 64-bit off_t. The byte need not
    // exist in the directory, as locks may lie past the end; two names with equal hashes would
    // share a lock.
    return static_cast<off_t>(hash >> 2);
}

// The descriptor a menu that opened this one holds on directory (same device
// and inode), or -1.
int handed_lock(const struct stat& directory) {
    const char* handed = getenv(LOCKS_NAME);
    if (handed == nullptr) return -1;
    char* end = nullptr;
    long fd = strtol(handed, &end, 10);
    struct stat status;
    // Refuses text without digits, a tail as in "12x", the standard streams 0 to 2, and numbers
    // that are not open.
    if (end == handed || *end != '\0' || fd < 3 || fd > INT_MAX || fstat(static_cast<int>(fd), &status) != 0)
        return -1;
    return status.st_dev == directory.st_dev && status.st_ino == directory.st_ino ? static_cast<int>(fd) : -1;
}

}  // namespace

// Returns 0 both for a completed walk and for one the callback stopped, so the callback must
// record a refusal in context.
int platform_walk_path(const char* path, PathStep step, void* context) {
    if (path[0] != '/') return EINVAL;
    Walk walk;
    walk.step = step;
    walk.context = context;
    strcpy(walk.walked, "/");
    int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (root < 0 || fstat(root, &status) != 0) return errno;
    FileFacts root_facts;
    facts_of(status, &root_facts);
    // The root itself, as its own directory.
    if (!step(root_facts, root_facts, "/", context)) {
        close(root);
        return 0;
    }
    int end = -1;
    int error = walk_from(&walk, root, root_facts, path + 1, &end);
    close(root);
    if (end >= 0) close(end);
    return error;
}

int platform_list_directory(const char* path, void (*name)(const char* entry, void* context), void* context) {
    DIR* directory = opendir(path);
    if (directory == nullptr) return errno;
    while (struct dirent* entry = readdir(directory)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        // The entry's text lasts only until the next readdir, so a callback that keeps it must
        // copy it.
        name(entry->d_name, context);
    }
    closedir(directory);
    return 0;
}

int platform_open_facts(const char* path, FileFacts* facts, int* error) {
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; O_NOFOLLOW makes a link as
    // last component fail. The caller owns the descriptor returned.
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        *error = errno;
        if (fd >= 0) close(fd);
        return -1;
    }
    facts_of(status, facts);
    return fd;
}

bool platform_path_facts(const char* path, FileFacts* facts, bool follow) {
    struct stat status;
    if ((follow ? stat(path, &status) : lstat(path, &status)) != 0) return false;
    facts_of(status, facts);
    return true;
}

int platform_make_private_directory(const char* base, char* path, size_t size) {
    if (snprintf(path, size, "%s/ruxmenu-run.XXXXXX", base) >= static_cast<int>(size)) return ENAMETOOLONG;
    // mkdtemp writes the final name into path and creates the directory with mode 0700.
    return mkdtemp(path) != nullptr ? 0 : errno;
}

// Only what the run itself put there: plain files, no subdirectory.
void platform_remove_private_directory(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // fdopendir takes fd over, so closedir closes it; only when it fails is fd closed by hand.
        if (DIR* directory = fdopendir(fd)) {
            while (struct dirent* entry = readdir(directory))
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    unlinkat(fd, entry->d_name, 0);
            closedir(directory);
        } else {
            close(fd);
        }
    }
    // Removes only an empty directory, so one with a subdirectory, which unlinkat without flags
    // does not remove, stays.
    rmdir(path);
}

int platform_create_new_file(const char* path, const char* bytes, size_t count) {
    // With O_EXCL an existing name of any kind, even a dangling link, gives EEXIST.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = 0;
    while (count > 0 && error == 0) {
        // A short write moves bytes and count on, and EINTR simply tries again.
        ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        }
    }
    if (close(fd) != 0 && error == 0) error = errno;
    // O_EXCL proved that this call made the file, so a partial one can be removed.
    if (error != 0) unlink(path);
    return error;
}

int platform_make_directories(const char* path) {
    char part[PATH_MAX];
    if (snprintf(part, sizeof part, "%s", path) >= static_cast<int>(sizeof part)) return ENAMETOOLONG;
    // Starting at the second character keeps a leading slash from becoming an empty name: /a/b
    // makes /a, then /a/b. The path must not be empty.
    for (char* p = part + 1;; p++) {
        if (*p != '/' && *p != '\0') continue;
        char kept = *p;
        *p = '\0';
        if (mkdir(part, 0777) != 0 && errno != EEXIST) return errno;
        *p = kept;
        if (kept == '\0') return 0;
    }
}

int platform_change_directory(const char* path) { return chdir(path) == 0 ? 0 : errno; }

bool platform_is_executable(const char* path) {
    struct stat status;
    // Directories can pass the X_OK test as well, hence the check for a regular file.
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, X_OK) == 0;
}

// A read lock of the name's byte, taken on the directory's open description,
// and a probe for a write lock there: every other description's lock of the
// name answers it, never our own (nor the one handed down to a submenu).
// Two runs that start at once may refuse each other; none shares.
int platform_lock_launch_file(const char* path) {
    const char* slash = strrchr(path, '/');
    char directory[PATH_MAX];
    if (slash == nullptr) strcpy(directory, ".");
    else if (slash == path) strcpy(directory, "/");
    else if (snprintf(directory, sizeof directory, "%.*s", static_cast<int>(slash - path), path) >=
             static_cast<int>(sizeof directory))
        return ENAMETOOLONG;
    const char* name = slash != nullptr ? slash + 1 : path;
    // Without O_CLOEXEC, and left open on success: the lock lives as long as the open description,
    // which a submenu inherits.
    int fd = open(directory, O_RDONLY | O_DIRECTORY);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) return errno;
    int handed = handed_lock(status);
    if (handed >= 0) {
        close(fd);
        // Locking through the inherited description keeps the opener's own lock from answering the
        // probe.
        fd = handed;
    }
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = name_offset(name);
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return errno;
    // Read locks coexist, so F_OFD_SETLK succeeds for two runs alike; only asking for a write lock
    // reveals the other. F_OFD_GETLK takes no lock and sets F_UNLCK when nothing conflicts.
    struct flock probe = lock;
    probe.l_type = F_WRLCK;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return errno;
    if (probe.l_type != F_UNLCK) return EWOULDBLOCK;
    char number[16];
    snprintf(number, sizeof number, "%d", fd);
    setenv(LOCKS_NAME, number, 1);
    return 0;
}

bool platform_user(UserFacts* user) {
    struct passwd* entry = getpwuid(getuid());
    if (entry == nullptr) return false;
    user->id = entry->pw_uid;
    // Copied because a later passwd lookup may overwrite the entry.
    snprintf(user->name, sizeof user->name, "%s", entry->pw_name);
    snprintf(user->home, sizeof user->home, "%s", entry->pw_dir);
    snprintf(user->shell, sizeof user->shell, "%s", entry->pw_shell != nullptr ? entry->pw_shell : "");
    return true;
}

bool platform_same_file(const char* a, const char* b) {
    struct stat first, second;
    // stat follows links, so a link and its target count as the same file.
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool platform_own_program(char* path, size_t size) {
    // readlink adds no terminating null, so one byte is kept for it.
    ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return true;
}

extern char** environ;

void platform_set_environment(const char* const* entries) {
    clearenv();
    // putenv stores the pointer itself, so each copy must stay allocated while it is in the
    // environment.
    for (; *entries != nullptr; entries++) putenv(strdup(*entries));
}

void platform_hand_directory(const char* path, const char* variable) {
    // Left open without O_CLOEXEC so that the next program inherits it; if the open fails,
    // variable is unchanged.
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) return;
    char number[16];
    snprintf(number, sizeof number, "%d", fd);
    setenv(variable, number, 1);
}

bool platform_handed_directory(const char* path, const char* variable) {
    const char* handed = getenv(variable);
    if (handed == nullptr || handed[0] == '\0') return false;
    char* end = nullptr;
    long fd = strtol(handed, &end, 10);
    struct stat opened, named;
    if (*end != '\0' || fd < 3 || fd > INT_MAX || fstat(static_cast<int>(fd), &opened) != 0 ||
        lstat(path, &named) != 0)
        return false;
    // The mode must be exactly 0700, so 02700 fails too. As path was read with lstat, a link there
    // to the right directory does not match.
    return S_ISDIR(opened.st_mode) && opened.st_uid == getuid() && (opened.st_mode & 07777) == 0700 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

unsigned platform_user_id() { return getuid(); }
