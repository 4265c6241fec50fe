/*
 * Indexes resources by type and id, and parses the "strings" resource with id 0 into a map for
 * String. Embedded entries point straight at the build's table, while added ones point into
 * buffers that owned_ keeps alive.
 */
#include "platform/resources/ResourceModule.h"

#include <cstdlib>
#include <sstream>

CResourceModule::CResourceModule(const EmbeddedResource* table) {
    for (const EmbeddedResource* r = table; r && r->type; ++r)
        entries_[{r->type, r->id}] = {r->begin, static_cast<std::size_t>(r->end - r->begin)};
    ReadStrings();
}

const CResourceModule& CResourceModule::Program() {
    static const CResourceModule program(kEmbeddedResources);
    return program;
}

void CResourceModule::Add(const std::string& type, int id, std::vector<unsigned char> bytes) {
    // Growth of owned_ moves the inner vectors but not their heap buffers, so pointers already
    // stored in entries_ stay valid.
    owned_.push_back(std::move(bytes));
    entries_[{type, id}] = {owned_.back().data(), owned_.back().size()};
    if (type == "strings") ReadStrings();
}

CResourceModule::Bytes CResourceModule::Find(const std::string& type, int id) const {
    const auto it = entries_.find({type, id});
    return it == entries_.end() ? Bytes{} : it->second;
}

std::string CResourceModule::String(int id) const {
    const auto it = strings_.find(id);
    return it == strings_.end() ? std::string() : it->second;
}

void CResourceModule::ReadStrings() {
    strings_.clear();
    const Bytes table = Find("strings", 0);
    if (!table) return;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(table.data), table.size));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        char* end = nullptr;
        const long id = std::strtol(line.c_str(), &end, 10);
        // The number must end exactly at the tab: "12", tab, "Play" stores Play under 12, while
        // "12a" is skipped because strtol stops at the a. A repeated id keeps its last text.
        if (end != line.c_str() + tab) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        strings_[static_cast<int>(id)] = line.substr(tab + 1);
    }
}
