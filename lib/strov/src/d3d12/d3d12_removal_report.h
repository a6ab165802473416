// What a removed device leaves behind, as text: for each command list that
// did not finish, the operations around the one the GPU stopped at with the
// markers recorded for them, then the faulting GPU address when there was
// one. Kept apart from the API's records so that a report can be made from
// records a test writes.
#pragma once

#include <cstdint>
#include <string>

namespace strov::d3d12dred {

struct BreadcrumbContext {
    uint32_t index = 0;
    const wchar_t *text = nullptr;
};

// One command list's breadcrumbs: `operations` holds `count` operation
// codes in recording order; the GPU finished `completed` of them.
struct BreadcrumbNode {
    const wchar_t *listName = nullptr;
    const wchar_t *queueName = nullptr;
    uint32_t count = 0;
    uint32_t completed = 0;
    const int32_t *operations = nullptr;
    const BreadcrumbContext *contexts = nullptr;
    uint32_t contextCount = 0;
};

// Operations shown before and after the first one not completed.
constexpr uint32_t OperationsBefore = 16;
constexpr uint32_t OperationsAfter = 4;

// The report lines of `nodeCount` nodes (nodes that completed everything
// print nothing), then the page-fault line when `pageFaultAddress` is given.
std::string formatReport(const BreadcrumbNode *nodes, uint32_t nodeCount, const uint64_t *pageFaultAddress);

} // namespace strov::d3d12dred
