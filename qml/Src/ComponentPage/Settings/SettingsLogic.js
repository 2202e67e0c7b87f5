// Pure helpers of the settings page.
.pragma library

// Bytes as the page shows them: "0 B", "512 KB", "12.3 MB", "1.50 GB" (units of 1024).
function formatSize(bytes) {
    const units = ["B", "KB", "MB", "GB", "TB"]
    let value = Math.max(0, Number(bytes) || 0)
    let unit = 0
    while (value >= 1024 && unit < units.length - 1) {
        value /= 1024
        ++unit
    }
    if (unit === 0)
        return value + " B"
    return (value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toFixed(2)) + " " + units[unit]
}

// A cache limit typed in MB: { value } when it is a whole number from 0 to the maximum, else { error } saying why.
function parseLimit(text, maximum) {
    const trimmed = String(text).trim()
    if (!/^[0-9]+$/.test(trimmed))
        return { error: qsTr("请输入 0 到 %1 之间的整数").arg(maximum) }
    const value = Number(trimmed)
    if (value > maximum)
        return { error: qsTr("不能超过 %1 MB（磁盘可用空间）").arg(maximum) }
    return { value: value }
}
