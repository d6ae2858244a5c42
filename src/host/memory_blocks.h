// Inside the memory blocks: the numbered blocks' table.
#pragma once

// Frees the blocks the table's live numbers own and forgets every number (memory_reset).
void mem_blocks_forget();
