#include "favourites.h"

#include "platform/cachefilenames.h"

namespace {

// Nobody loves that many songs by hand; the bound only keeps a damaged file from growing without end.
constexpr int favouritesCapacity = 100000;

} // namespace

Favourites::Favourites(QObject *parent)
    : SongList(QString::fromLatin1(CacheFiles::favouritesFile), favouritesCapacity, parent)
{ }

bool Favourites::toggle(const QString &title, const QString &songhash, const QString &singername,
    const QString &union_cover, const QString &album_name, const QString &duration)
{
    if (contains(songhash)) {
        remove(songhash);
        return false;
    }
    add(makeSongInfo(title, songhash, singername, union_cover, album_name, duration));
    return contains(songhash);
}

void Favourites::add(const SongInfo &song)
{
    if (!contains(song.songhash))
        putFirst(song);
}
