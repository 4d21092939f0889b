import { createContext, useContext } from "react";

/** The table's search, as the standard action band reads it. */
export interface TableSearchBinding {
  value: string;
  onValueChange: (value: string) => void;
  placeholder?: string;
  isPending?: boolean;
}

export const TableSearchContext = createContext<TableSearchBinding | null>(null);

export function useTableSearch(): TableSearchBinding | null {
  return useContext(TableSearchContext);
}
