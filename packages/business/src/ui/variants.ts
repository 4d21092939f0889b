// Class-name variants for the ui primitives: a base class list plus one class
// list per chosen value of each variant, joined with cn. The same call shape
// as the cva helper of class-variance-authority.
import { cn } from "./cn";

type VariantTable = Record<string, Record<string, string>>;
type Choice<V extends VariantTable> = { [K in keyof V]?: keyof V[K] | null };

export interface VariantConfig<V extends VariantTable> {
  variants: V;
  defaultVariants: { [K in keyof V]: keyof V[K] };
}

export function cva<V extends VariantTable>(base: string, config: VariantConfig<V>) {
  return (choice: Choice<V> & { className?: string } = {}): string => {
    const parts = [base];
    for (const name of Object.keys(config.variants) as (keyof V)[]) {
      const value = choice[name] ?? config.defaultVariants[name];
      parts.push(config.variants[name][value as string]);
    }
    return cn(...parts, choice.className);
  };
}

/** The value names of one variant of a cva result. */
export type VariantValue<V extends VariantTable, K extends keyof V> = keyof V[K] & string;
