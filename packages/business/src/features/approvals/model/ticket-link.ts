// The address of one approval ticket on the approvals page, and which ticket it names. A session's
// approval request carries the ticket's id and its approval reference; the page's address carries
// both ("ticket" and "ref"), and the ticket is the one with that id, else the one with that
// reference (references are compared trimmed and without regard to case: "@{approval:AB12}" and
// "@{approval:ab12}" are one reference).
import type { ApprovalId, ApprovalTicket } from "../api/approval-records";
import { approvalIdSchema } from "../api/approval-records";

export const APPROVALS_PATH = "/app/approvals";
const TICKET_PARAM = "ticket";
const REF_PARAM = "ref";

export interface TicketLink {
  id: ApprovalId | null;
  ref: string;
}

/** The approvals page opened on the ticket of an approval request; null when the request names none. */
export function approvalTicketPath(request: { approvalId: string; approvalRef: string }): string | null {
  const params = new URLSearchParams();
  const id = request.approvalId.trim();
  const ref = request.approvalRef.trim();
  if (id) params.set(TICKET_PARAM, id);
  if (ref) params.set(REF_PARAM, ref);
  const query = params.toString();
  return query ? `${APPROVALS_PATH}?${query}` : null;
}

/** The ticket an address names, or null when it names none. */
export function ticketLinkFromAddress(params: URLSearchParams): TicketLink | null {
  const id = params.get(TICKET_PARAM)?.trim() ?? "";
  const ref = params.get(REF_PARAM)?.trim() ?? "";
  if (!id && !ref) return null;
  return { id: id ? approvalIdSchema.parse(id) : null, ref };
}

/** The ticket with the link's id, else the one with its reference; undefined when none matches. */
export function findLinkedTicket(tickets: readonly ApprovalTicket[], link: TicketLink): ApprovalTicket | undefined {
  const byId = link.id ? tickets.find((ticket) => ticket.id === link.id) : undefined;
  if (byId) return byId;
  const ref = link.ref.toLowerCase();
  if (!ref) return undefined;
  return tickets.find((ticket) => ticket.approval_ref.trim().toLowerCase() === ref);
}
