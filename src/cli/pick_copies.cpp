/*
 * Checks a list of photographs against a target folder and then copies them there without
 * overwriting anything that differs. plan_copies looks at each photograph and collects every clash
 * as user text, returning only the copies that can go ahead. make_copies carries out that plan.
 * The two share the piece size and PlannedCopy.already_there: plan_copies sets it when a
 * byte-identical file already holds the name, and make_copies then skips that copy. make_copies
 * does no clash checks of its own, so the plan's problems must be dealt with before it is called.
 */
#include "cli/pick_copies.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "core/run_error.h"
#include "core/translation.h"
#include "pages/staged_file.h"

namespace mosavo {

namespace {

namespace fs = std::filesystem;

// Photographs are copied in pieces of this size, so that a large raw file is never held whole.
constexpr std::size_t kPieceBytes = 1 << 20;

// Whether two regular files hold the same bytes.
bool same_bytes(const std::string& a, const std::string& b) {
    // Sizes are compared first, so files of different lengths are rejected without reading them. A
    // failure to get either size counts as "different".
    std::error_code error;
    const auto size_a = fs::file_size(a, error);
    if (error) return false;
    const auto size_b = fs::file_size(b, error);
    if (error || size_a != size_b) return false;
    std::ifstream file_a(a, std::ios::binary), file_b(b, std::ios::binary);
    std::string piece_a(kPieceBytes, '\0'), piece_b(kPieceBytes, '\0');
    // Both files are read in step, one piece at a time. The last short read sets eof and failbit
    // on both, so the loop stops right after comparing that piece. For example, two 2.5 MiB files
    // take three rounds, and the last round compares 512 KiB from each.
    while (file_a && file_b) {
        file_a.read(piece_a.data(), kPieceBytes);
        file_b.read(piece_b.data(), kPieceBytes);
        if (file_a.gcount() != file_b.gcount() ||
            piece_a.compare(0, file_a.gcount(), piece_b, 0, file_b.gcount()) != 0)
            return false;
    }
    // A file that failed to open never enters the loop and has no eof, so the result is false. Two
    // empty files compare one zero-length piece each and count as the same.
    return !file_a.bad() && !file_b.bad() && file_a.eof() && file_b.eof();
}

}  // namespace

std::vector<PlannedCopy> plan_copies(const std::vector<std::string>& photographs,
                                     const std::string& folder,
                                     std::vector<std::string>& problems) {
    std::error_code error;
    // A folder path that names an existing file makes every copy impossible, so there is a single
    // problem and an empty plan.
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        problems.push_back(fill_in(tr("%s is a file, not a folder to copy into."), folder));
        return {};
    }
    std::vector<PlannedCopy> copies;
    // Two photographs of one name from different folders would land on one file.
    std::map<std::string, std::string> by_name;
    for (const std::string& photograph : photographs) {
        const std::string name = fs::path(photograph).filename().string();
        // The destination is worked out before the checks so that the clash messages can name it.
        const std::string to = (fs::path(folder) / name).string();
        // This is checked before the name is recorded, so a missing photograph does not claim a
        // name and cause a false clash.
        if (!fs::is_regular_file(photograph, error)) {
            problems.push_back(fill_in(tr("The photograph %s is not there to copy."), photograph));
            continue;
        }
        // The first photograph keeps the name, and each later one with that name is reported
        // against it. The same path given twice would also be reported here, so callers pass each
        // path only once.
        if (auto [other, added] = by_name.emplace(name, photograph); !added) {
            problems.push_back(fill_in(tr("%1$s and %2$s would both be copied to %3$s."),
                                       other->second, photograph, to));
            continue;
        }
        // symlink_status counts a dangling link at the destination as present instead of letting
        // the copy go through it.
        const bool there = fs::exists(fs::symlink_status(to, error));
        // An existing file is accepted only when it is a regular file with identical bytes, and
        // that copy is then marked as already there.
        if (there && !(fs::is_regular_file(to, error) && same_bytes(photograph, to))) {
            problems.push_back(fill_in(tr("%1$s is already there and differs from %2$s; it is not "
                                          "overwritten."),
                                       to, photograph));
            continue;
        }
        copies.push_back({photograph, to, there});
    }
    return copies;
}

void make_copies(const std::vector<PlannedCopy>& copies, const std::string& folder) {
    std::error_code error;
    // create_directories gives no error when the folder already exists as one.
    fs::create_directories(folder, error);
    if (error)
        throw RunError(FailureKind::write,
                       fill_in(tr("cannot make the folder %1$s: %2$s"), folder, error.message()));
    std::string piece(kPieceBytes, '\0');
    for (const PlannedCopy& copy : copies) {
        if (copy.already_there) continue;
        std::ifstream from(copy.from, std::ios::binary);
        if (!from) throw RunError(FailureKind::read, fill_in(tr("cannot read %s"), copy.from));
        StagedFile to(copy.to);
        // Each round writes exactly the gcount bytes read, including the final short piece. An
        // empty photograph gives one write of zero bytes.
        while (from) {
            from.read(piece.data(), kPieceBytes);
            to.write(std::string_view(piece.data(), static_cast<std::size_t>(from.gcount())));
        }
        // bad() separates a read error from the normal end of file. Throwing here comes before
        // commit(), so the final name is not given a partial copy.
        if (from.bad()) throw RunError(FailureKind::read, fill_in(tr("cannot read %s"), copy.from));
        to.commit();
    }
}

}  // namespace mosavo
