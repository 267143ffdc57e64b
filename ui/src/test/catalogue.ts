// The core's answer to get_tool_catalogue, as the native tests keep it in toolCatalogue.json.
import { findDefinition } from '../data/tools';
import type { ToolDefinition } from '../lib/types';
import answer from './toolCatalogue.json';

export const toolCatalogue: ToolDefinition[] = answer as ToolDefinition[];

/** The fixture's record of a tool; a test that names a tool the core lacks fails here. */
export function definitionOf(id: string): ToolDefinition {
  const definition = findDefinition(toolCatalogue, id);
  if (!definition) throw new Error(`the core's catalogue has no tool "${id}"`);
  return definition;
}
