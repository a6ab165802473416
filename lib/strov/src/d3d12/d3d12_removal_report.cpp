/*
 * Turns the breadcrumb records of a removed device into report text. For each list the GPU left
 * unfinished, formatReport prints a header and a window of operations around the first one not
 * completed, with contextOf supplying the marker text; the page-fault address comes last. Every
 * line goes through append, which formats into a fixed buffer.
 */
#include "d3d12/d3d12_removal_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace strov::d3d12dred {

namespace {

void append(std::string &out, const char *format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // vsnprintf returns the full length even when it cut the text, so the copy stops at the 1023
    // characters the buffer holds.
    if (length > 0) out.append(line, std::min(size_t(length), sizeof(line) - 1));
}

// The marker of an operation: the last context recorded for its index.
const wchar_t *contextOf(const BreadcrumbNode &node, uint32_t operation) {
    const wchar_t *text = L"";
    for (uint32_t i = 0; i < node.contextCount; i++) {
        if (node.contexts[i].index == operation && node.contexts[i].text != nullptr) text = node.contexts[i].text;
    }
    return text;
}

} // namespace

std::string formatReport(const BreadcrumbNode *nodes, uint32_t nodeCount, const uint64_t *pageFaultAddress) {
    std::string out;
    for (uint32_t n = 0; n < nodeCount; n++) {
        const BreadcrumbNode &node = nodes[n];
        if (node.completed >= node.count) continue;
        append(out, "(AESK) DRED list %ls queue %ls: %u of %u ops done\n", node.listName != nullptr ? node.listName : L"?",
               node.queueName != nullptr ? node.queueName : L"?", node.completed, node.count);
        // With 20 of 30 operations done, this window covers 4 to 23 and the arrow marks 20. The
        // test keeps the unsigned subtraction from wrapping.
        const uint32_t first = node.completed > OperationsBefore ? node.completed - OperationsBefore : 0;
        const uint32_t last = std::min(node.completed + OperationsAfter, node.count);
        for (uint32_t op = first; op < last; op++) {
            append(out, "(AESK)   %s op %u = %d %ls\n", op == node.completed ? "->" : "  ", op,
                   node.operations != nullptr ? int(node.operations[op]) : 0, contextOf(node, op));
        }
    }
    if (pageFaultAddress != nullptr) {
        append(out, "(AESK) DRED page fault VA 0x%llX\n", (unsigned long long)*pageFaultAddress);
    }
    return out;
}

} // namespace strov::d3d12dred
