import { LoaderCircle, Search, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { cn } from "../ui/cn";
import { Input } from "../ui/input";

export interface SearchInputProps {
  value: string;
  onValueChange: (value: string) => void;
  placeholder?: string;
  /** Shows a spinner while the page reports a pending search. */
  isPending?: boolean;
  className?: string;
}

/** A search field at most 24rem wide, with a clear button while it holds text. */
export function SearchInput({ value, onValueChange, placeholder, isPending, className }: SearchInputProps) {
  const { t } = useTranslation();
  return (
    <div data-slot="search-input" className={cn("relative w-full max-w-[24rem]", className)}>
      <Search
        aria-hidden
        className="pointer-events-none absolute top-1/2 left-2.5 size-4 -translate-y-1/2 text-zinc-400"
      />
      <Input
        type="search"
        aria-label={t("common.search")}
        placeholder={placeholder ?? t("common.searchPlaceholder")}
        value={value}
        onChange={(event) => onValueChange(event.target.value)}
        className="pr-8 pl-8 [&::-webkit-search-cancel-button]:hidden"
      />
      <span className="absolute top-1/2 right-1.5 flex -translate-y-1/2 items-center">
        {isPending ? (
          <LoaderCircle aria-hidden data-slot="search-pending" className="size-4 animate-spin text-zinc-400" />
        ) : value ? (
          <button
            type="button"
            aria-label={t("common.clearSearch")}
            onClick={() => onValueChange("")}
            className="flex size-6 items-center justify-center rounded text-zinc-400 hover:bg-zinc-100 hover:text-zinc-700 dark:hover:bg-zinc-800 dark:hover:text-zinc-200"
          >
            <X className="size-3.5" />
          </button>
        ) : null}
      </span>
    </div>
  );
}
