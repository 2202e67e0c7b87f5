// What the user menu makes of the service's user detail, kept apart from the documents so that it can be tested
// without rendering anything.
.pragma library

// The profile inside an answer or cache: its "data", or the whole map when it has none.
function profileOf(answer) {
    if (!answer)
        return null;
    return answer.data !== undefined ? answer.data : answer;
}

// The profile the menu may show for this user: none when it is empty, and none when it names another user
// (the cache file stays after a logout, and a late answer may belong to the user who logged out).
function profileFor(answer, userid) {
    var profile = profileOf(answer);
    if (!profile || typeof profile !== "object" || Object.keys(profile).length === 0)
        return null;
    if (profile.userid !== undefined && String(profile.userid) !== String(userid))
        return null;
    return profile;
}

function regionText(profile) {
    if (!profile)
        return qsTr("加载中...");
    var province = profile.province ? String(profile.province) : "";
    var city = profile.city ? String(profile.city) : "";
    var parts = [];
    if (province !== "")
        parts.push(province);
    if (city !== "" && city !== province)
        parts.push(city);
    return parts.length > 0 ? parts.join(" · ") : qsTr("未知地区");
}

function countText(profile, key) {
    if (!profile || profile[key] === undefined || profile[key] === null || profile[key] === "")
        return "0";
    return String(profile[key]);
}

function detailText(profile, key) {
    return profile && profile[key] ? String(profile[key]) : "";
}
