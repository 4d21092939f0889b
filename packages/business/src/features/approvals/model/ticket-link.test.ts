import { describe, expect, it } from "vitest";
import { approvalTicketSchema } from "../api/approval-records";
import { approvalTicketPath, findLinkedTicket, ticketLinkFromAddress } from "./ticket-link";

const ticket = (id: string, approval_ref: string) => approvalTicketSchema.parse({ id, session_id: "s1", approval_ref });
const tickets = [ticket("t-1", "@{approval:aa11}"), ticket("t-2", "@{approval:bb22}"), ticket("t-3", "")];

describe("approval ticket address", () => {
  it.each([
    ["a1b2", "@{approval:A1B2}", "/app/approvals?ticket=a1b2&ref=%40%7Bapproval%3AA1B2%7D"],
    ["a1b2", "", "/app/approvals?ticket=a1b2"],
    ["  ", "@{approval:a1b2}", "/app/approvals?ref=%40%7Bapproval%3Aa1b2%7D"],
    ["a&b=c", "", "/app/approvals?ticket=a%26b%3Dc"],
    ["", " ", null],
  ])("request id %j and ref %j link to %j", (approvalId, approvalRef, path) => {
    expect(approvalTicketPath({ approvalId, approvalRef })).toBe(path);
  });

  it("reads back what it wrote, and nothing from an address without a ticket", () => {
    const path = approvalTicketPath({ approvalId: "a&b=c", approvalRef: "@{approval:A1B2}" })!;
    expect(ticketLinkFromAddress(new URL(path, "http://x").searchParams)).toEqual({
      id: "a&b=c",
      ref: "@{approval:A1B2}",
    });
    expect(ticketLinkFromAddress(new URLSearchParams("sessionId=s1"))).toBeNull();
    expect(ticketLinkFromAddress(new URLSearchParams("ticket=%20&ref="))).toBeNull();
  });
});

describe("the ticket a link names", () => {
  it.each([
    ["the id", "ticket=t-2", "t-2"],
    ["the id before a reference naming another ticket", "ticket=t-2&ref=@{approval:aa11}", "t-2"],
    ["the reference when the id is unknown", "ticket=gone&ref=@{approval:bb22}", "t-2"],
    ["the reference in another case, padded", "ref=%20@{APPROVAL:AA11}%20", "t-1"],
    ["no ticket for an unknown id without reference", "ticket=gone", undefined],
    ["no ticket for an unknown reference", "ref=@{approval:cc33}", undefined],
    // A ticket without a reference is never matched by reference.
    ["no ticket for an unknown id whose reference is blank", "ticket=gone&ref=%20", undefined],
  ])("%s", (_, query, expected) => {
    const link = ticketLinkFromAddress(new URLSearchParams(query))!;
    expect(findLinkedTicket(tickets, link)?.id).toBe(expected);
  });
});
